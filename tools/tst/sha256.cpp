/*
 * Hashes bytes with the program's own SHA-256 and hands the digest back as a std::array. The
 * constructor starts the hash, add() feeds it and finish() ends it; sha256() does all three for a
 * single string.
 */
#include "sha256.h"

namespace tst {

// finish() fills a Digest by index up to Sha256Bytes, so the sizes must agree.
static_assert(std::tuple_size_v<Digest> == Sha256Bytes);

Sha256::Sha256() : hash_{} { sha256Start(hash_); }

void Sha256::add(std::string_view bytes) {
    sha256Add(hash_, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

Digest Sha256::finish() {
    uint8_t digest[Sha256Bytes];
    sha256Finish(hash_, digest);
    Digest d;
    for (std::size_t i = 0; i < Sha256Bytes; ++i) d[i] = digest[i];
    return d;
}

Digest sha256(std::string_view bytes) {
    Sha256 h;
    h.add(bytes);
    return h.finish();
}

std::string hexOf(const Digest& digest) {
    static const char hex[] = "0123456789abcdef";
    std::string s;
    for (uint8_t b : digest) {
        // High half first: 0xA7 becomes "a7".
        s += hex[b >> 4];
        s += hex[b & 15];
    }
    return s;
}

}  // namespace tst
