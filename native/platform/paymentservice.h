#pragma once
// The payment service: only its event domain exists; it never produces an event.

int paymentservice_get_domain();
