// Sensors: supported when KV_SENSOR says so; no readings are sent.

#include "native/platform/State.h"
#include "native/platform/sensor.h"

bool sensor_is_supported(sensor_type_t) { return kvplat::settingTruthy("KV_SENSOR"); }
int sensor_stop_events(sensor_type_t) { return 0; }
int sensor_get_domain() { return kvplat::SENSOR_DOMAIN; }
