#pragma once
// The small natives: debug output, identity hashes, native peers, abort, the dispose callback
// at exit, the virtual keyboard, network availability and link opening.

#include <cstdint>
#include <string>

#include "runtime/String.h"

// The text (each unit's low 8 bits) and a line break on standard output; "null" for null.
void native_print_line(const lang_String* text);
// The object's address as an int (the default hash and text form).
int32_t native_identity_hash(const lang_Object* object) noexcept;
// Stores a new reference to peer in object's native-peer word (releasing any previous peer).
void native_set_peer(lang_Object* object, lang_Object* peer) noexcept;
[[noreturn]] void native_abort();
// From now on a released peer is only let go, never queued for dispose (shutdown, exit request).
void native_install_dispose_callback() noexcept;

void native_keyboard_show();
void native_keyboard_hide();
// The platform's network status; false when it cannot tell.
bool native_network_available();
// Asks the platform to open the link; a link kv_link_allowed refuses is only traced.
void native_navigator_invoke(const lang_String* link);

// The link as plain text when it may be opened: an http: or https: address of printable ASCII.
// Links may come from server data, so anything else is refused.
bool kv_link_allowed(const lang_String* link, std::string& out);
