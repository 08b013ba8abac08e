#pragma once
// The event service: one queue of screen and navigator events for the main thread.

struct bps_event;
typedef struct bps_event bps_event_t;

enum { BPS_SUCCESS = 0, BPS_FAILURE = -1 };

int bps_initialize();
int bps_shutdown();
// timeout_ms 0: returns at once, *event null when nothing waits (a frame is then due).
// timeout_ms -1: blocks until an event exists. The event stays valid until the next call.
int bps_get_event(bps_event_t** event, int timeout_ms);
int bps_event_get_domain(bps_event_t* event);
unsigned bps_event_get_code(bps_event_t* event);
