#pragma once
// Sensors: none on this platform unless KV_SENSOR=1 says so; no sensor event is ever produced.

typedef enum { SENSOR_TYPE_ACCELEROMETER = 0 } sensor_type_t;

bool sensor_is_supported(sensor_type_t type);
int sensor_stop_events(sensor_type_t type);
int sensor_get_domain();
