#pragma once
// Texts to and from C calls. Texts handed to the graphics, audio and display calls keep the low
// 8 bits of each unit; texts that name a path, an address or a link go through the checked form,
// which refuses anything that narrowing could turn into a separator, a delimiter or an early end.

#include <cstddef>
#include <string>

#include "runtime/String.h"

// Writes each unit's low 8 bits and a terminating zero. False, with nothing written, when the
// buffer cannot hold length + 1 bytes (or the text is null).
bool native_string_to_cbuffer(const lang_String* text, char* buffer, size_t size);
// A new zero-terminated copy (malloc; the caller frees it), each unit's low 8 bits; null for null.
char* native_string_to_cstring(const lang_String* text);
// Each byte of the zero-terminated text becomes one unit 0..255; null for null.
lang_String__ref native_cstring_to_string(const char* text);

// The text as plain printable ASCII (0x20..0x7E) for a path, URL or link. False when the text
// is null or holds a unit above 0x7E, a control character or U+0000.
bool native_string_to_plain_text(const lang_String* text, std::string& out);
