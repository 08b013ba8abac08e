#pragma once
// SHA-1 and SHA-256 block compression with the processor's SHA instructions (the x86 SHA
// extensions), used by the digests when the processor has them, chosen once at run time. Both
// routines take whole 64-byte blocks and update the state words in place, as the portable code
// does.

#include <cstddef>
#include <cstdint>

// True when this processor has the instructions (and this build can use them).
bool kv_sha_instructions_available() noexcept;
// True when the digests use them: available and not turned off.
bool kv_sha_instructions_used() noexcept;
// Turns their use off (false) or back on where available, so that tests can run both paths.
void kv_sha_instructions_use(bool on) noexcept;

void kv_sha256_blocks_cpu(uint32_t state[8], const uint8_t* blocks, size_t count) noexcept;
void kv_sha1_blocks_cpu(uint32_t state[5], const uint8_t* blocks, size_t count) noexcept;
