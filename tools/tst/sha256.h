// SHA-256 (FIPS 180-4): records name their test by the digest of its bytes,
// and duplicate records are told by the digest of theirs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tst {

using Digest = std::array<uint8_t, 32>;

class Sha256 {
public:
    Sha256();
    void add(std::string_view bytes);
    Digest finish();  // the object is spent afterwards

private:
    void block(const uint8_t* p);
    uint32_t state_[8];
    uint8_t buffer_[64];
    std::size_t buffered_ = 0;
    uint64_t length_ = 0;  // bytes
};

Digest sha256(std::string_view bytes);
// Lower-case hex, as records write it.
std::string hexOf(const Digest& digest);

}  // namespace tst
