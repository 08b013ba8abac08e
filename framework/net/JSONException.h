#pragma once
// A syntax error of the JSON reader. It never leaves kivo_net_JSONParser::parse, and its
// message holds a position, never the text: a reply can carry a session token.

#include "runtime/Exception.h"

KV_EXCEPTION_CLASS(kivo_net_JSONException, lang_Exception);
