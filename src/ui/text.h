// Texts as the program keeps and draws them: a length and at most N codes of
// the font's own character code.  Longer texts are cut, never grown.
#pragma once

#include <cstddef>
#include <cstdint>

// A read-only look at codes kept elsewhere.
struct TextView {
    const uint8_t* codes = nullptr;
    uint16_t length = 0;

    constexpr TextView() = default;
    constexpr TextView(const uint8_t* c, uint16_t n) : codes(c), length(n) {}
    // Plain ASCII, as in key names and file names.
    TextView(const char* ascii);  // NOLINT(google-explicit-constructor)
    constexpr uint8_t operator[](std::size_t i) const { return codes[i]; }
    constexpr bool operator==(const TextView& other) const {
        if (length != other.length) return false;
        for (uint16_t i = 0; i < length; ++i)
            if (codes[i] != other.codes[i]) return false;
        return true;
    }
};

template <std::size_t N>
struct FixedString {
    static_assert(N <= 65535);
    uint16_t length = 0;
    uint8_t codes[N == 0 ? 1 : N] = {};

    static constexpr std::size_t capacity = N;

    constexpr FixedString() = default;
    constexpr FixedString(TextView t) { assign(t); }             // NOLINT
    FixedString(const char* ascii) { assign(TextView(ascii)); }  // NOLINT

    constexpr void clear() { length = 0; }
    constexpr void assign(TextView t) {
        length = 0;
        append(t);
    }
    constexpr void append(TextView t) {
        for (uint16_t i = 0; i < t.length && length < N; ++i) codes[length++] = t.codes[i];
    }
    constexpr void push(uint8_t code) {
        if (length < N) codes[length++] = code;
    }
    constexpr void pop() {
        if (length > 0) --length;
    }
    // Appends a number in decimal, no leading zeros or blanks, '-' when negative.
    constexpr void appendNumber(long value) {
        char digits[24] = {};
        int n = 0;
        bool negative = value < 0;
        unsigned long v = negative ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
        do {
            digits[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v != 0);
        if (negative) push('-');
        while (n > 0) push(static_cast<uint8_t>(digits[--n]));
    }
    constexpr void cut(std::size_t n) {
        if (length > n) length = static_cast<uint16_t>(n);
    }
    constexpr bool empty() const { return length == 0; }
    constexpr uint8_t operator[](std::size_t i) const { return codes[i]; }
    constexpr uint8_t& operator[](std::size_t i) { return codes[i]; }
    constexpr TextView view() const { return TextView(codes, length); }
    constexpr operator TextView() const { return view(); }  // NOLINT
    constexpr bool operator==(TextView other) const { return view() == other; }
};

// A number in decimal as a text.
FixedString<12> decimal(long value);
