// The payment service: a domain and nothing else (the store's inventory is data only).

#include "native/platform/State.h"
#include "native/platform/paymentservice.h"

int paymentservice_get_domain() { return kvplat::PAYMENT_DOMAIN; }
