#include "import.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>

#include "aiken.h"
#include "gift.h"
#include "paper.h"
#include "sheet.h"
#if KHOSOP_TST_XML
#include "moodle_xml.h"
#include "qti.h"
#endif

namespace tst {

namespace {

bool sniffAiken(std::string_view, std::string_view bytes) { return looksLikeAiken(bytes); }
bool sniffGift(std::string_view fileName, std::string_view bytes) {
    return nameEndsWith(fileName, ".gift") || looksLikeGift(bytes);
}
#if KHOSOP_TST_XML
bool sniffQti(std::string_view, std::string_view bytes) { return looksLikeQti(bytes); }
bool sniffMoodleXml(std::string_view, std::string_view bytes) { return looksLikeMoodleXml(bytes); }
#endif

// Sniffed in this order: an xlsx by its name or its zip's workbook part, a
// QTI package by its manifest and a Moodle quiz by its root (the web build
// reads neither), a CSV by its name before an Aiken test (whose ANSWER: line a
// CSV cell could hold), GIFT by its name or its answer blocks, a paper last.
constexpr ImportFormat formatTable[] = {
    {"xlsx", looksLikeXlsx, convertXlsx},
#if KHOSOP_TST_XML
    {"qti", sniffQti, convertQti},        {"moodle-xml", sniffMoodleXml, convertMoodleXml},
#endif
    {"csv", looksLikeCsv, convertCsv},    {"aiken", sniffAiken, convertAiken},
    {"gift", sniffGift, convertGift},     {"paper", looksLikePaper, convertPaper},
};

// The length of the UTF-8 sequence at s[i], or 0 where there is none.
std::size_t utf8Length(std::string_view s, std::size_t i) {
    const auto b = static_cast<uint8_t>(s[i]);
    std::size_t n = 0;
    char32_t min = 0;
    if (b < 0x80) return 1;
    if ((b & 0xE0) == 0xC0) n = 2, min = 0x80;
    else if ((b & 0xF0) == 0xE0) n = 3, min = 0x800;
    else if ((b & 0xF8) == 0xF0) n = 4, min = 0x10000;
    else return 0;
    if (i + n > s.size()) return 0;
    char32_t u = b & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
        const auto c = static_cast<uint8_t>(s[i + k]);
        if ((c & 0xC0) != 0x80) return 0;
        u = (u << 6) | (c & 0x3F);
    }
    if (u < min || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return 0;
    return n;
}

bool isUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = utf8Length(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

// A control byte no text holds: anything below a blank but tab, line ends,
// form feed and the end-of-file mark some editors leave.
// U+0013 is the font's underline switch, which the tool's own source keeps as well.
bool isBinaryByte(uint8_t b) {
    return b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != '\f' && b != 0x13 && b != 0x1A;
}

// iconv_open's "(iconv_t) -1" for a conversion it does not have.
bool opened(iconv_t cd) { return reinterpret_cast<std::intptr_t>(cd) != -1; }

bool fromWindows874(std::string_view bytes, std::string& utf8) {
    iconv_t cd = iconv_open("UTF-8", "CP874");
    // A C library without Windows-874 may have TIS-620, or ISO-8859-11 (TIS-620 and a no-break space).
    if (!opened(cd)) cd = iconv_open("UTF-8", "TIS-620");
    if (!opened(cd)) cd = iconv_open("UTF-8", "ISO-8859-11");
    if (!opened(cd)) return false;
    std::string in(bytes);
    utf8.assign(in.size() * 3 + 4, '\0');
    char* inp = in.data();
    std::size_t inLeft = in.size();
    char* outp = utf8.data();
    std::size_t outLeft = utf8.size();
    const std::size_t done = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    iconv_close(cd);
    if (done == static_cast<std::size_t>(-1) || inLeft != 0) return false;
    utf8.resize(utf8.size() - outLeft);
    return true;
}

char32_t codePointAt(std::string_view s, std::size_t i, std::size_t n) {
    if (n == 1) return static_cast<uint8_t>(s[i]);
    char32_t u = static_cast<uint8_t>(s[i]) & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) u = (u << 6) | (static_cast<uint8_t>(s[i + k]) & 0x3F);
    return u;
}

bool isThaiConsonant(char32_t u) { return u >= 0x0E01 && u <= 0x0E2E; }
bool isThaiMark(char32_t u) { return u == 0x0E31 || (u >= 0x0E34 && u <= 0x0E3A) || (u >= 0x0E47 && u <= 0x0E4E); }
bool isLeadingVowel(char32_t u) { return u >= 0x0E40 && u <= 0x0E44; }

// The line of the first Thai mark with no letter under it, or of a leading
// vowel with no letter after it; 0 when the Thai is as people write it.
std::size_t implausibleThaiLine(std::string_view utf8) {
    std::size_t line = 1;
    char32_t before = '\n';
    bool leading = false;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t n = utf8Length(utf8, i);
        const char32_t u = codePointAt(utf8, i, n);
        if (leading && !isThaiConsonant(u)) return line;
        if (isThaiMark(u) && !isThaiConsonant(before) && !isThaiMark(before)) return line;
        if ((u >= 0x80 && u < 0xA0)) return line;
        leading = isLeadingVowel(u);
        if (u == '\n' || (u == '\r' && (i + 1 >= utf8.size() || utf8[i + 1] != '\n'))) ++line;
        before = u;
        i += n;
    }
    return 0;
}

// The line of the first byte that stands for nothing in Windows-874.
std::size_t firstUndefinedLine(std::string_view bytes) {
    std::size_t line = 1;
    for (const char c : bytes) {
        const auto b = static_cast<uint8_t>(c);
        if ((b >= 0x81 && b <= 0x84) || (b >= 0x86 && b <= 0x90) || (b >= 0x98 && b <= 0x9F) ||
            (b >= 0xDB && b <= 0xDE) || b >= 0xFC)
            return line;
        if (b == '\n') ++line;
    }
    return 0;
}

}  // namespace

std::span<const ImportFormat> importFormats() { return formatTable; }

const ImportFormat* importFormatNamed(std::string_view name) {
    for (const ImportFormat& f : formatTable)
        if (f.name == name) return &f;
    return nullptr;
}

const ImportFormat* importFormatOf(std::string_view fileName, std::string_view bytes) {
    for (const ImportFormat& f : formatTable)
        if (f.sniff(fileName, bytes)) return &f;
    return nullptr;
}

std::string importFormatNames() {
    std::string s;
    for (const ImportFormat& f : formatTable) s += (s.empty() ? "" : ", ") + std::string(f.name);
    return s;
}

bool nameEndsWith(std::string_view fileName, std::string_view suffix) {
    if (fileName.size() < suffix.size()) return false;
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        char c = fileName[fileName.size() - suffix.size() + i];
        char d = suffix[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (d >= 'A' && d <= 'Z') d = static_cast<char>(d - 'A' + 'a');
        if (c != d) return false;
    }
    return true;
}

bool decodeTeacherText(std::string_view bytes, std::string& utf8, Fault& fault) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    if (bytes.find_first_not_of(" \t\r\n\f") == std::string_view::npos) {
        fault = {0, 0, {}, Msg::ImportEmpty, {}};
        return false;
    }
    std::size_t line = 1;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (isBinaryByte(static_cast<uint8_t>(bytes[i]))) {
            fault = {line, 0, {}, Msg::ImportBinary, {}};
            return false;
        }
        if (bytes[i] == '\n') ++line;
    }
    if (isUtf8(bytes)) {
        utf8.assign(bytes);
        return true;
    }
    if (!fromWindows874(bytes, utf8)) {
        fault = {firstUndefinedLine(bytes), 0, {}, Msg::ImportEncoding, {}};
        return false;
    }
    if (std::size_t bad = implausibleThaiLine(utf8); bad > 0) {
        fault = {bad, 0, {}, Msg::ImportEncoding, {}};
        return false;
    }
    return true;
}

std::string cellName(std::size_t column, std::size_t row) {
    std::string letters;
    for (std::size_t c = column + 1; c > 0; c = (c - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
    return letters + std::to_string(row);
}

}  // namespace tst
