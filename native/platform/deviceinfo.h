#pragma once
// Device information: the model (KV_DEVICE_MODEL, else none), the system's name and version
// (uname, or KV_DEVICE_OS / KV_DEVICE_OS_VERSION) and a hardware id (KV_HWADDR, else empty).

typedef struct {
  const char* model_name;  // null when the device gives none
  const char* os_name;
  const char* os_version;
  const char* hardware_id;
} deviceinfo_data_t;

enum { DEVICEINFO_SUCCESS = 0, DEVICEINFO_FAILURE = -1 };

int deviceinfo_get_data(deviceinfo_data_t* out);
void deviceinfo_free_data(deviceinfo_data_t* data);
