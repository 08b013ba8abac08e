#pragma once
// Network availability: KV_NET_AVAILABLE=0|1 when set; under the loopback guard true; otherwise
// true when an interface other than loopback is up with an address.

enum { NETSTATUS_SUCCESS = 0, NETSTATUS_FAILURE = -1 };

int netstatus_get_availability(bool* available);
