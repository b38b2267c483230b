// khosop-tst encode and decode: UTF-8 to the font's code and back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"
#include "tool_run.h"
#include "ui/charset.h"

namespace fs = std::filesystem;

namespace {

// Every code the character table gives a character, nine lines of at most 24
// codes and a key line: a file that is itself clean help text.
std::string everyCode() {
    std::vector<uint8_t> codes;
    for (int c = 32; c <= 126; ++c)
        if (c != 92 && c != 96) codes.push_back(static_cast<uint8_t>(c));
    for (const charset::Mapping& m : charset::table) codes.push_back(m.code);
    codes.push_back(charset::UnderlineSwitch);
    codes.push_back(charset::UnderlineSwitch);
    std::string s;
    std::size_t lines = 0;
    for (std::size_t i = 0; i < codes.size(); i += 24, ++lines) {
        // A line that began with a blank would lose nothing, but keep them readable.
        s += 'L';
        for (std::size_t k = i; k < i + 24 && k < codes.size(); ++k) s += static_cast<char>(codes[k]);
        s += "\r\n";
    }
    EXPECT_LE(lines, 9u);
    for (; lines < 10; ++lines) s += "x\r\n";
    return s;
}

TEST(Encode, EveryCodeOfTheTableSurvivesDecodeAndEncode) {
    fs::path dir = scratchDir("tst_roundtrip");
    const std::string codes = everyCode();
    writeFile(dir / "ALL.TST", codes);

    ToolResult decoded = runTst({"decode", (dir / "ALL.TST").string()});
    ASSERT_EQ(decoded.status, 0) << decoded.err;
    EXPECT_EQ(decoded.err, "");
    // A few rows of the table, by hand.
    for (const char* utf8 : {"ก", "ข", "ค", "ง", "จ", "ฆ", "ำ", "่", "๎", "๐", "๙", "฿", "─", "┼", "\xC2\xA0"})
        EXPECT_NE(decoded.out.find(utf8), std::string::npos) << utf8;
    EXPECT_EQ(decoded.out.find('\r'), std::string::npos);

    writeFile(dir / "all.txt", decoded.out);
    // Named as the help text, so that a page without options is clean.
    ToolResult encoded = runTst({"encode", (dir / "all.txt").string(), (dir / "HELP.TXT").string()});
    EXPECT_EQ(encoded.status, 0) << encoded.out << encoded.err;
    EXPECT_EQ(readFile(dir / "HELP.TXT"), codes);
}

TEST(Encode, DropsTheByteOrderMarkAndWritesCrLfForEveryLineEnd) {
    fs::path dir = scratchDir("tst_line_ends");
    const std::string lines[] = {"ข้อใด", "ก. หนึ่ง", "ข. สอง", "ค. สาม", "", "", "", "", "", "ข"};
    // ข้อใด, then the options and the key in the font's code.
    std::string expected =
        "\xA2\xE1\xCB\xD4\xB2\r\n\xA1. \xC9\xB7\xDB\xE0\xA5\r\n\xA2. \xC8\xCB\xA5\r\n"
        "\xA3. \xC8\xD0\xBF\r\n\r\n\r\n\r\n\r\n\r\n\xA2\r\n";
    auto joined = [&](const std::string& end) {
        std::string s;
        for (const std::string& l : lines) s += l + end;
        return s;
    };
    std::string mixed;
    int n = 0;
    for (const std::string& l : lines) mixed += l + (n++ % 2 == 0 ? "\r\n" : "\r");
    const std::vector<std::pair<std::string, std::string>> inputs = {{"lf.txt", joined("\n")},
                                                                     {"bom_crlf.txt", "\xEF\xBB\xBF" + joined("\r\n")},
                                                                     {"bom_lf.txt", "\xEF\xBB\xBF" + joined("\n")},
                                                                     {"cr.txt", joined("\r")},
                                                                     {"mixed.txt", mixed}};
    for (const auto& [name, text] : inputs) {
        writeFile(dir / name, text);
        ToolResult r = runTst({"encode", (dir / name).string(), (dir / "OUT.TST").string()});
        EXPECT_EQ(r.status, 0) << name << r.out << r.err;
        EXPECT_EQ(readFile(dir / "OUT.TST"), expected) << name;
        fs::remove(dir / "OUT.TST");
    }
}

TEST(Encode, CharacterWithoutCodeStopsWithItsPlaceAndNameAndWritesNothing) {
    fs::path dir = scratchDir("tst_unmapped");
    writeFile(dir / "in.txt", "First line\nIt\xE2\x80\x99s here\n");
    writeFile(dir / "OUT.TST", "kept");
    ToolResult r = runTst({"encode", (dir / "in.txt").string(), (dir / "OUT.TST").string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, (dir / "in.txt").string() +
                         ":2:3: error: U+2019 RIGHT SINGLE QUOTATION MARK has no code in the font; nothing written\n");
    EXPECT_EQ(readFile(dir / "OUT.TST"), "kept");

    // The backslash is the font's underline mark, not a character of its own.
    writeFile(dir / "in.txt", "a\\b\n");
    r = runTst({"encode", (dir / "in.txt").string(), (dir / "NEW.TST").string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(":1:2: error: U+005C REVERSE SOLIDUS"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "NEW.TST"));

    writeFile(dir / "in.txt", "ok\n\xC3(\n");
    r = runTst({"encode", (dir / "in.txt").string(), (dir / "NEW.TST").string()}, {{"LANG", "th_TH.UTF-8"}});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(":2:1: ข้อผิดพลาด: ไบต์ 0xC3 ไม่ใช่ UTF-8"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "NEW.TST"));
}

// The result is checked as check does, with the input's lines: warnings
// leave the status 0 (the build goes on), errors make it 2.
TEST(Encode, ChecksWhatItWrote) {
    fs::path dir = scratchDir("tst_encode_check");
    writeFile(dir / "warn.txt", "Tab\there\nA. one\nB. two\nC. three\n\n\n\n\n\nB\n");
    ToolResult r = runTst({"encode", (dir / "warn.txt").string(), (dir / "W.TST").string()});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find((dir / "warn.txt").string() + ":1: warning: the tab at column 4 disappears"),
              std::string::npos)
        << r.out;
    EXPECT_NE(
        r.out.find("written to " + (dir / "W.TST").string() + ": 1 question, 3 options each; 0 errors, 1 warning"),
        std::string::npos)
        << r.out;

    writeFile(dir / "bad.txt", "One\nA. one\nB. two\nC. three\n\n\n\n\n\nB\n\n");
    r = runTst({"encode", (dir / "bad.txt").string(), (dir / "B.TST").string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find((dir / "bad.txt").string() + ":11: error: empty line where question 2 should begin"),
              std::string::npos)
        << r.out;
}

// A result with errors is a test the program would refuse or show wrongly:
// nothing is written (an earlier output stays as it was) unless --force.
TEST(Encode, WritesNoResultWithErrorsUnlessForced) {
    fs::path dir = scratchDir("tst_encode_withheld");
    const std::string bad = (dir / "bad.txt").string();
    writeFile(bad, "One\nA. one\nB. two\nC. three\n\n\n\n\n\nB\n\n");
    struct Case {
        std::vector<std::string> extra;
        const char* before;  // OUT.TST's bytes before the run; nullptr: none
        bool written;
        const char* summary;
    };
    const Case cases[] = {
        {{}, nullptr, false, "not written, as the result has errors (--force writes it all the same)"},
        {{}, "old", false, "not written, as the result has errors (--force writes it all the same)"},
        {{"--force"}, nullptr, true, "written to "},
        {{"--force"}, "old", true, "written to "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.extra.empty() ? "" : "--force ") + (c.before != nullptr ? "over an old file" : ""));
        const fs::path out = dir / "OUT.TST";
        fs::remove(out);
        if (c.before != nullptr) writeFile(out, c.before);
        std::vector<std::string> args = {"encode", bad, out.string()};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        ToolResult r = runTst(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.out.find(bad + ":11: error: empty line where question 2 should begin"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.summary), std::string::npos) << r.out;
        if (c.written) EXPECT_EQ(readFile(out).rfind("One\r\n", 0), 0u);
        else if (c.before != nullptr) EXPECT_EQ(readFile(out), c.before);
        else EXPECT_FALSE(fs::exists(out));
    }
}

}  // namespace
