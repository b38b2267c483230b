// SHA-256 against the NIST examples, fed whole and in pieces of every size.
#include <gtest/gtest.h>

#include <string>

#include "testfile/sha256.h"

namespace {

// The reference to an array fixes the size at compile time. The high four bits come first, in
// lower case like the expected texts: 0xe3 gives "e3".
std::string hexOf(const uint8_t (&digest)[Sha256Bytes]) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (uint8_t b : digest) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

// The digest of the text fed in pieces of at most `piece` bytes.
std::string digestOf(const std::string& text, std::size_t piece) {
    Sha256 hash;
    sha256Start(hash);
    // piece must be above 0, or the loop would not advance. An empty text adds nothing, so the
    // hash is finished straight after its start; 56 bytes in pieces of 55 are added as 55 and 1.
    for (std::size_t at = 0; at < text.size(); at += piece) {
        std::size_t n = std::min(piece, text.size() - at);
        sha256Add(hash, reinterpret_cast<const uint8_t*>(text.data()) + at, n);
    }
    uint8_t digest[Sha256Bytes];
    sha256Finish(hash, digest);
    return hexOf(digest);
}

}  // namespace

TEST(Sha256, NistExamples) {
    struct Case {
        std::string message;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqr"
         "stu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.substr(0, 20));
        // The + 1 keeps the piece above 0 for the empty message and feeds the others in a single
        // call.
        EXPECT_EQ(digestOf(c.message, c.message.size() + 1), c.digest);
        // The sizes lie around the 64-byte block and the 55-byte padding limit, so pieces end
        // before, at and after a block edge.
        for (std::size_t piece : {1, 3, 55, 56, 63, 64, 65, 1000})
            EXPECT_EQ(digestOf(c.message, piece), c.digest) << piece;
    }
}

// Messages of 55, 56 and 64 bytes: the padding just fits, just does not, fills a block.
TEST(Sha256, PaddingAtTheBlockEdges) {
    // Padding takes one marker byte and eight length bytes: 55 + 9 is exactly 64, 56 + 9 spills
    // into a second block, and 64 leaves the padding a block of its own.
    EXPECT_EQ(digestOf(std::string(55, 'a'), 64), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318");
    EXPECT_EQ(digestOf(std::string(56, 'a'), 64), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a");
    EXPECT_EQ(digestOf(std::string(64, 'a'), 64), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb");
}
