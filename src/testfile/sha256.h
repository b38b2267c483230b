// SHA-256 (FIPS 180-4), fed in pieces: the fingerprint of a test file's
// bytes, by which the teacher's report tells two versions of a test apart.
#pragma once

#include <cstddef>
#include <cstdint>

struct Sha256 {
    uint32_t state[8];
    uint64_t length;  // bytes fed so far
    uint8_t block[64];
    std::size_t fill;  // bytes of block in use
};

inline constexpr std::size_t Sha256Bytes = 32;

void sha256Start(Sha256& hash);
void sha256Add(Sha256& hash, const uint8_t* bytes, std::size_t n);
// The digest of everything fed; the hash must be started again before more.
void sha256Finish(Sha256& hash, uint8_t (&digest)[Sha256Bytes]);
