#pragma once
// The device identifier and the install time, kept in the settings file. The identifier is the
// MD5 (lower-case hex) of a fixed prefix and the first usable hardware address, or of the prefix
// and the clock when the device has none; once stored it is kept, so it survives restarts.

#include <cstdint>
#include <string>
#include <vector>

#include "native/Settings.h"

// "KVD:AA:BB:CC:DD:EE:FF" from the first six bytes of a hardware address; without one,
// "KVD<seconds><nanoseconds>" from the precise clock.
std::string kv_device_id_text(const std::vector<uint8_t>& hardwareAddress);
// MD5 of the text as 32 lower-case hex digits.
std::string kv_device_id_digest(const std::string& text);
// 32 hex digits.
bool kv_is_device_id(const std::string& id);
// "aa:bb:cc:dd:ee:ff" (hex pairs joined by ':'); false for anything else.
bool kv_parse_hardware_address(const std::string& text, std::vector<uint8_t>& out);

// The stored "udid" when well formed; otherwise a new identifier from the hardware address
// (hardwareOverride when it parses, else the interface walk) or the clock.
std::string kv_resolve_device_id(const kv_settings& settings, const std::string& hardwareOverride);
// The stored "installTime" when it parses to a value above 0, else the settings file's
// modification time (ms), else the current time.
int64_t kv_resolve_install_time(const kv_settings& settings);
