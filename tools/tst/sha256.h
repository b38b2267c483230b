// SHA-256 (FIPS 180-4): records name their test by the digest of its bytes,
// and duplicate records are told by the digest of theirs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "testfile/sha256.h"

namespace tst {

using Digest = std::array<uint8_t, 32>;

// The program's own SHA-256 (testfile/sha256.h), by which it names the test
// in each record, with the tool's types.
class Sha256 {
public:
    Sha256();
    void add(std::string_view bytes);
    Digest finish();  // the object is spent afterwards

private:
    ::Sha256 hash_;
};

Digest sha256(std::string_view bytes);
// Lower-case hex, as records write it.
std::string hexOf(const Digest& digest);

}  // namespace tst
