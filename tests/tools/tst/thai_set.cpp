/*
 * Builds a repeatable Aiken text out of the font's glyphs and turns it into test files. Each
 * question takes its glyphs from one cyclic list at a place worked out from its number, so the
 * same number and labels give the same text. The generator writes plain text, which then goes
 * through the aiken converter in four batches. The converted files are kept per label kind for the
 * rest of the process.
 */
#include "thai_set.h"

#include <map>

#include <gtest/gtest.h>

#include "aiken.h"
#include "encoding.h"
#include "ui/charset.h"

namespace {

std::string utf8Of(unsigned char code) {
    std::string s;
    tst::appendUtf8(s, charset::unicodeFor(code));
    return s;
}

// The glyph as text: a mark over ก, as a mark is written.
std::string glyphText(unsigned char code) {
    // A mark without a letter would join whatever stands before it, so it brings its own; a run of
    // n glyphs can therefore hold more than n characters.
    return charset::isMark(code) ? "\xE0\xB8\x81" + utf8Of(code) : utf8Of(code);
}

// `n` glyphs from the k-th on, in a run without blanks.
std::string glyphRun(std::size_t k, std::size_t n) {
    const std::vector<unsigned char> codes = glyphCodes();
    std::string s;
    // The index wraps, so k may lie past the end of the list. Blanks are not in the list, so the
    // run offers no blank to break at.
    for (std::size_t i = 0; i < n; ++i) s += glyphText(codes[(k + i) % codes.size()]);
    return s;
}

const std::string longThai =
    "\xE0\xB8\x9B\xE0\xB8\xA3\xE0\xB8\xB0\xE0\xB9\x80\xE0\xB8\x97\xE0\xB8\xA8\xE0\xB9\x84\xE0\xB8\x97\xE0\xB8\xA2"
    "\xE0\xB8\xA1\xE0\xB8\xB5\xE0\xB8\x88\xE0\xB8\xB1\xE0\xB8\x87\xE0\xB8\xAB\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\x94"
    "\xE0\xB8\x97\xE0\xB8\xB1\xE0\xB9\x89\xE0\xB8\x87\xE0\xB8\xAB\xE0\xB8\xA1\xE0\xB8\x94\xE0\xB9\x80\xE0\xB8\x88"
    "\xE0\xB9\x87\xE0\xB8\x94\xE0\xB8\xAA\xE0\xB8\xB4\xE0\xB8\x9A\xE0\xB9\x80\xE0\xB8\x88\xE0\xB9\x87\xE0\xB8\x94"
    "\xE0\xB8\x88\xE0\xB8\xB1\xE0\xB8\x87\xE0\xB8\xAB\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\x94\xE0\xB9\x81\xE0\xB8\xA5"
    "\xE0\xB8\xB0\xE0\xB8\xA1\xE0\xB8\xB5\xE0\xB8\x81\xE0\xB8\xA3\xE0\xB8\xB8\xE0\xB8\x87\xE0\xB9\x80\xE0\xB8\x97"
    "\xE0\xB8\x9E\xE0\xB8\xA1\xE0\xB8\xAB\xE0\xB8\xB2\xE0\xB8\x99\xE0\xB8\x84\xE0\xB8\xA3\xE0\xB9\x80\xE0\xB8\x9B"
    "\xE0\xB9\x87\xE0\xB8\x99\xE0\xB9\x80\xE0\xB8\xA1\xE0\xB8\xB7\xE0\xB8\xAD\xE0\xB8\x87\xE0\xB8\xAB\xE0\xB8\xA5"
    "\xE0\xB8\xA7\xE0\xB8\x87";  // ประเทศไทยมีจังหวัดทั้งหมดเจ็ดสิบเจ็ดจังหวัดและมีกรุงเทพมหานครเป็นเมืองหลวง
const std::string question = "\xE0\xB8\x82\xE0\xB9\x89\xE0\xB8\xAD";                       // ข้อ
const std::string which = "\xE0\xB8\x82\xE0\xB9\x89\xE0\xB8\xAD\xE0\xB9\x83\xE0\xB8\x94";  // ข้อใด
const char* thaiLabels[] = {"\xE0\xB8\x81", "\xE0\xB8\x82", "\xE0\xB8\x84", "\xE0\xB8\x87", "\xE0\xB8\x88"};

}  // namespace

std::vector<unsigned char> glyphCodes() {
    std::vector<unsigned char> codes;
    for (int c = 33; c <= 126; ++c)
        if (c != 92 && c != 96) codes.push_back(static_cast<unsigned char>(c));
    for (const charset::Mapping& m : charset::table)
        if (m.code != 160) codes.push_back(m.code);
    return codes;
}

std::string thaiAikenSet(int first, int count, Labels labels) {
    std::string s;
    for (int n = first; n < first + count; ++n) {
        // The question text uses seven glyphs, k to k + 6, so question n + 1 goes on where
        // question n stopped.
        const auto k = static_cast<std::size_t>(n) * 7;
        s += question + ' ' + std::to_string(n) + ' ' + which + ' ';
        // Code 19 switches underlining, so it is written in pairs.
        if (n % 7 == 0) s += "\x13" + which + "\x13 ";
        s += glyphRun(k, 4) + ' ' + glyphRun(k + 4, 3);
        if (n % 3 == 0) s += ' ' + longThai;
        s += '\n';
        if (n % 5 == 0) s += "b. " + which + ' ' + glyphRun(k + 3, 2) + '\n';
        const bool thai = labels == Labels::InTurn ? n % 2 == 0 : labels == Labels::Thai;
        const int options = 3 + n % 3;
        for (int o = 0; o < options; ++o) {
            s += thai ? std::string(thaiLabels[o]) : std::string(1, static_cast<char>('A' + o));
            s += ". " + which + ' ' + glyphRun(k + 7 + static_cast<std::size_t>(o) * 2, 2) + '\n';
        }
        // Question 7 has 3 + 1 = 4 options and answer 7 % 4 = 3, the fourth label: D when the
        // labels are in turn, as 7 is odd.
        const int answer = n % options;
        s += "ANSWER: " + (thai ? std::string(thaiLabels[answer]) : std::string(1, static_cast<char>('A' + answer)));
        s += "\n\n";
    }
    return s;
}

const std::vector<std::string>& thaiSetTestFiles(Labels labels) {
    static std::map<Labels, std::vector<std::string>> made;
    // Map entries stay in place, so a returned reference survives later calls for other labels.
    std::vector<std::string>& files = made[labels];
    if (files.empty()) {
        for (int first = 1; first <= 200; first += 50) {
            std::string codes;
            tst::Fault fault;
            EXPECT_TRUE(tst::convertAiken(thaiAikenSet(first, 50, labels), codes, fault, tst::Language::English))
                << fault.line << ": " << fault.text(tst::Language::English);
            files.push_back(codes);
        }
    }
    return files;
}
