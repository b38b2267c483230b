// khosop-tst import: spreadsheets (CSV, xlsx) and Thai exam papers into
// records of the program's format, read back with the program's own loader;
// and every refusal with its place, nothing written.
#include <gtest/gtest.h>
#include <iconv.h>
#include <zip.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "authoring.h"
#include "encoding.h"
#include "import.h"
#include "support/run_program.h"
#include "testfile/questions.h"
#include "tool_run.h"

namespace fs = std::filesystem;

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// A zip made by libzip, as a spreadsheet program's would be.
std::string zipOf(const std::string& name, const Entries& entries) {
    const fs::path path = scratchDir("tst_import_zip") / name;
    fs::remove(path);
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(zip, nullptr);
    if (zip == nullptr) return {};
    for (const auto& [entry, bytes] : entries) {
        zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
        EXPECT_GE(zip_file_add(zip, entry.c_str(), source, ZIP_FL_OVERWRITE), 0) << entry;
    }
    EXPECT_EQ(zip_close(zip), 0);
    return readFile(path);
}

const std::string sheetPath = "xl/worksheets/sheet1.xml";

// A workbook whose first sheet holds `sheetData` (and what follows it in
// the sheet, such as merged cells), with these shared strings.
std::string xlsxOf(const std::string& name, const std::string& sheetData, const std::vector<std::string>& shared = {},
                   const std::string& afterData = "") {
    const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    std::string strings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"" + main + "\">";
    for (const std::string& s : shared) strings += "<si><t>" + s + "</t></si>";
    strings += "</sst>";
    return zipOf(
        name, {{"[Content_Types].xml",
                "<?xml version=\"1.0\"?><Types "
                "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
               {"xl/workbook.xml", "<?xml version=\"1.0\"?><workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel +
                                       "\"><sheets><sheet name=\"Quiz\" sheetId=\"1\" r:id=\"rId7\"/></sheets>"
                                       "</workbook>"},
               {"xl/_rels/workbook.xml.rels",
                "<?xml version=\"1.0\"?><Relationships "
                "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId7\" "
                "Type=\"" +
                    rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId8\" Type=\"" + rel +
                    "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
               {"xl/sharedStrings.xml", strings},
               {sheetPath, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"" + main + "\"><sheetData>" +
                               sheetData + "</sheetData>" + afterData + "</worksheet>"}});
}

std::string inlineCell(const std::string& ref, const std::string& text) {
    return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

// The sheet entry's uncompressed size, in its local header and in the
// central directory, changed to `declared`.
std::string declaring(std::string zip, const std::string& entry, uint32_t declared) {
    auto put = [&](std::size_t at) {
        for (int i = 0; i < 4; ++i) zip[at + static_cast<std::size_t>(i)] = static_cast<char>(declared >> (8 * i));
    };
    auto u16 = [&](std::size_t at) {
        return static_cast<std::size_t>(static_cast<uint8_t>(zip[at])) |
               static_cast<std::size_t>(static_cast<uint8_t>(zip[at + 1])) << 8;
    };
    for (std::size_t at = zip.find("PK\x03\x04"); at != std::string::npos; at = zip.find("PK\x03\x04", at + 4))
        if (zip.compare(at + 30, u16(at + 26), entry) == 0) put(at + 22);
    for (std::size_t at = zip.find("PK\x01\x02"); at != std::string::npos; at = zip.find("PK\x01\x02", at + 4))
        if (zip.compare(at + 46, u16(at + 28), entry) == 0) put(at + 24);
    return zip;
}

// UTF-8 as a Thai Windows program writes it, by glibc's iconv.
std::string windows874(const std::string& utf8) {
    iconv_t cd = iconv_open("CP874", "UTF-8");
    EXPECT_NE(reinterpret_cast<std::intptr_t>(cd), -1);
    std::string in = utf8, out(utf8.size() + 1, '\0');
    char *inp = in.data(), *outp = out.data();
    std::size_t inLeft = in.size(), outLeft = out.size();
    EXPECT_NE(iconv(cd, &inp, &inLeft, &outp, &outLeft), static_cast<std::size_t>(-1));
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

// A question as the program loaded it: its text lines in UTF-8 (up to the
// last that is not blank) and the answer its key names.
struct Loaded {
    std::vector<std::string> lines;
    int key = 0;
    bool operator==(const Loaded&) const = default;
};

void PrintTo(const Loaded& q, std::ostream* os) { *os << testing::PrintToString(q.lines) << " key " << q.key; }

std::vector<Loaded> load(const std::string& codes) {
    testFileEmpty = false;
    const int16_t count = loadTestBytes(reinterpret_cast<const uint8_t*>(codes.data()), codes.size());
    std::vector<Loaded> loaded;
    for (int q = 1; !testFileEmpty && q <= count; ++q) {
        Loaded l;
        std::size_t unknown = 0;
        for (int k = 1; k <= LinesPerQuestion; ++k) {
            const auto& line = questions[q].lines[k];
            l.lines.push_back(
                tst::decodeText(std::string(reinterpret_cast<const char*>(line.codes), line.length), unknown));
        }
        // The loader keeps an empty line as one blank.
        while (!l.lines.empty() && l.lines.back().find_first_not_of(' ') == std::string::npos) l.lines.pop_back();
        l.key = answerKeys[q];
        loaded.push_back(std::move(l));
    }
    return loaded;
}

const std::vector<std::string> kahootHeader = {
    "Question - max 120 characters",
    "Answer 1 - max 75 characters",
    "Answer 2 - max 75 characters",
    "Answer 3 - max 75 characters",
    "Answer 4 - max 75 characters",
    "\"Time limit (sec) \xE2\x80\x93 5, 10, 20, 30, 60, 90, 120, or 240 secs\"",
    "Correct answer(s) - choose at least one",
};

std::string csvLine(const std::vector<std::string>& cells) {
    std::string s;
    for (const std::string& c : cells) s += (s.empty() ? "" : ",") + c;
    return s + "\r\n";
}

struct Reading {
    const char* name;  // also the input's name: its suffix is what the sniffers see
    std::string bytes;
    std::vector<Loaded> questions;
};

const std::vector<Loaded> fruit = {
    {{"ข้อใดเป็นผลไม้", "ก. แตงโม", "ข. ผักบุ้ง", "ค. ตะไคร้", "ง. ข่า"}, 1},
    {{"น้ำเดือดที่กี่องศาเซลเซียส", "ก. 50", "ข. 80", "ค. 100"}, 3},
};

std::vector<Reading> readings() {
    return {
        {"plain.csv",
         "Which is red?,apple,sky,grass,A\nWhich is blue?,apple,sky,grass,b\n",
         {{{"Which is red?", "A. apple", "B. sky", "C. grass"}, 1},
          {{"Which is blue?", "A. apple", "B. sky", "C. grass"}, 2}}},
        // A BOM, a Thai header, the answer as a Thai letter, as the option's text and as a Thai digit.
        {"thai.csv",
         "\xEF\xBB\xBF"
         "คำถาม,ก,ข,ค,ง,คำตอบ\r\nข้อใดเป็นผลไม้,แตงโม,ผักบุ้ง,ตะไคร้,ข่า,แตงโม\r\nน้ำเดือดที่กี่องศาเซลเซียส,50,80,100,,๓\r\n",
         fruit},
        {"windows.csv", windows874("ข้อใดเป็นผลไม้,แตงโม,ผักบุ้ง,ตะไคร้,ข่า,ก\r\nน้ำเดือดที่กี่องศาเซลเซียส,50,80,100,,3\r\n"), fruit},
        // Quoted line ends and doubled quotes; the answer as the option's number.
        {"quoted.csv",
         "\"Say \"\"hi\"\"\nthen pick\",one,\"two, too\",three,3\n",
         {{{"Say \"hi\"", "then pick", "A. one", "B. two, too", "C. three"}, 3}}},
        {"semicolons.csv",
         "Pick 1, 2 or 3;one;two;three;B\nAgain, pick;one;two;three;C\n",
         {{{"Pick 1, 2 or 3", "A. one", "B. two", "C. three"}, 2},
          {{"Again, pick", "A. one", "B. two", "C. three"}, 3}}},
        {"tabs.csv", "Pick, then go\tone\ttwo\tthree\tA\n", {{{"Pick, then go", "A. one", "B. two", "C. three"}, 1}}},
        // The templates, each by its header (with the title rows some put above it).
        {"kahoot.csv",
         "Quiz template,,,,,,\r\n" + csvLine(kahootHeader) + "Which?,one,two,three,,20,3\r\n",
         {{{"Which?", "A. one", "B. two", "C. three"}, 3}}},
        {"quizizz.csv",
         "Question Text,Question Type,Option 1,Option 2,Option 3,Option 4,Option 5,Correct Answer,Time in seconds,"
         "Image Link,Answer explanation\nWhich?,Multiple Choice,one,two,three,four,,4,30,,\n",
         {{{"Which?", "A. one", "B. two", "C. three", "D. four"}, 4}}},
        {"blooket.csv",
         "Blooket Import Template,,,,,,,\nQuestion #,Question Text,Answer 1,Answer 2,Answer 3 (Optional),Answer 4 "
         "(Optional),Time Limit (sec) (Max: 300 seconds),Correct Answer(s) (Only include Answer #)\n"
         "1,Which?,one,two,three,,20,2\n",
         {{{"Which?", "A. one", "B. two", "C. three"}, 2}}},
        {"gimkit.csv",
         "Question,Correct Answer,Incorrect Answer 1,Incorrect Answer 2 (Optional),Incorrect Answer 3 (Optional)\n"
         "Which?,right,wrong,also wrong,\n",
         {{{"Which?", "A. right", "B. wrong", "C. also wrong"}, 1}}},
        // Shared and inline strings, numbers, a formula's saved value; Thai
        // markers for every question of a sheet that has Thai in it.
        {"book.xlsx",
         xlsxOf("book.xlsx",
                "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" "
                "t=\"s\"><v>2</v></c>"
                "<c r=\"D1\" t=\"s\"><v>3</v></c><c r=\"E1\" t=\"s\"><v>4</v></c></row>"
                "<row r=\"2\">" +
                    inlineCell("A2", "ข้อใดเป็นผลไม้") + "<c r=\"B2\" t=\"s\"><v>5</v></c>" + inlineCell("C2", "ผักบุ้ง") +
                    inlineCell("D2", "ตะไคร้") + "<c r=\"E2\"><f>1</f><v>1</v></c></row><row r=\"4\">" +
                    inlineCell("A4", "2 + 2 = ?") +
                    "<c r=\"B4\"><v>3</v></c><c r=\"C4\"><v>4</v></c><c r=\"D4\"><f>2+3</f><v>5</v></c><c r=\"E4\" "
                    "t=\"str\"><f>\"B\"</f><v>B</v></c></row>",
                {"Question", "A", "B", "C", "Answer", "แตงโม"}),
         {{{"ข้อใดเป็นผลไม้", "ก. แตงโม", "ข. ผักบุ้ง", "ค. ตะไคร้"}, 1}, {{"2 + 2 = ?", "ก. 3", "ข. 4", "ค. 5"}, 2}}},
        // A paper: a title and instructions, the three ways to number, options side
        // by side, a key of one and of many answers a line.
        {"paper.txt",
         "แบบทดสอบ\nคำสั่ง เลือกคำตอบที่ถูกที่สุด\n\n1. ข้อใดเป็นผลไม้\nก. แตงโม\nข. ผักบุ้ง\nค. ตะไคร้\nง. ข่า\n\n"
         "ข้อ 2 น้ำเดือดที่กี่องศาเซลเซียส\nก. 50   ข. 80   ค. 100\n\n๓. ดวงอาทิตย์\nขึ้นทางทิศใด\nก. เหนือ\tข. ใต้\tค. ตะวันออก\n\n"
         "เฉลย\n1. ก  2. ค\n๓ ค\n",
         {fruit[0], fruit[1], {{"ดวงอาทิตย์", "ขึ้นทางทิศใด", "ก. เหนือ", "ข. ใต้", "ค. ตะวันออก"}, 3}}},
        {"starred.txt",
         "1) ข้อใดเป็นผลไม้\n*ก. แตงโม\nข. ผักบุ้ง\nค. ตะไคร้\nง. ข่า\n2) น้ำเดือดที่กี่องศาเซลเซียส\nก. 50  ข. 80  *ค. 100\n", fruit},
        {"aiken.txt",
         "Which?\nA. one\nB. two\nC. three\nANSWER: C\n",
         {{{"Which?", "A. one", "B. two", "C. three"}, 3}}},
    };
}

// Each format, found from the file alone, converted and read back by the loader.
TEST(Import, ReadsEachFormatAsTheLoaderShowsIt) {
    for (const Reading& r : readings()) {
        SCOPED_TRACE(r.name);
        const fs::path dir = scratchDir(std::string("tst_import_") + r.name);
        writeFile(dir / r.name, r.bytes);
        const ToolResult run = runTst({"import", (dir / r.name).string(), (dir / "OUT.TST").string()});
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        ASSERT_TRUE(fs::exists(dir / "OUT.TST")) << run.err;
        EXPECT_EQ(load(readFile(dir / "OUT.TST")), r.questions);
        EXPECT_NE(run.out.find("written to"), std::string::npos) << run.out;
    }
}

struct Refusal {
    const char* name;
    std::string bytes;
    tst::Msg msg;
    std::size_t line;   // 0 where there is no line
    std::string where;  // the cell or element, when there is no line
};

std::string words(int n) {
    std::string s = "Question";
    for (int i = 1; i < n; ++i) s += " word" + std::to_string(i % 10);
    return s;
}

const std::string paperKey = "\nเฉลย\n1. ก  2. ข\n";
const std::string twoQuestions = "1. หนึ่ง\nก. ก\nข. ข\nค. ค\n2. สอง\nก. ก\nข. ข\nค. ค\n";

std::vector<Refusal> refusals() {
    const std::string good = "<row r=\"1\">" + inlineCell("A1", "Q") + inlineCell("B1", "a") + inlineCell("C1", "b") +
                             inlineCell("D1", "c") + inlineCell("E1", "A") + "</row>";
    std::string big(17u << 20, ' ');
    const std::string lying = declaring(xlsxOf("lying.xlsx", good + std::string(100000, ' ')), sheetPath, 1000);
    return {
        {"other.xlsx", zipOf("other.xlsx", {{"word/document.xml", "<w/>"}}), tst::Msg::XlsxNotXlsx, 0, ""},
        {"torn.xlsx", "PK\x03\x04 not really a zip", tst::Msg::XlsxBadZip, 0, ""},
        {"bomb.xlsx", xlsxOf("bomb.xlsx", good + big), tst::Msg::XlsxTooBig, 0, sheetPath},
        {"lying.xlsx", lying, tst::Msg::XlsxPastDeclared, 0, sheetPath},
        {"laughs.xlsx",
         zipOf("laughs.xlsx", {{"xl/workbook.xml",
                                "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY a \"aaaaaaaaaa\">"
                                "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                                "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><w>&c;</w>"}}),
         tst::Msg::XlsxDoctype, 0, "xl/workbook.xml"},
        {"external.xlsx",
         zipOf("external.xlsx", {{"xl/workbook.xml",
                                  "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                                  "<w>&x;</w>"}}),
         tst::Msg::XlsxDoctype, 0, "xl/workbook.xml"},
        {"badxml.xlsx", xlsxOf("badxml.xlsx", "<row r=\"1\">"), tst::Msg::XlsxBadXml, 0, sheetPath},
        {"merged.xlsx",
         xlsxOf("merged.xlsx", good, {}, "<mergeCells count=\"1\"><mergeCell ref=\"A1:A2\"/></mergeCells>"),
         tst::Msg::XlsxMerged, 0, "A1:A2"},
        {"formula.xlsx",
         xlsxOf("formula.xlsx", "<row r=\"3\">" + inlineCell("A3", "Q") +
                                    "<c r=\"B3\"><v>1</v></c><c r=\"C3\"><v>2</v></c>"
                                    "<c r=\"D3\"><v>3</v></c><c r=\"E3\"><f>B3</f></c></row>"),
         tst::Msg::XlsxNoCachedValue, 0, "E3"},
        {"latin1.csv", "Caf\xE9?,a,b,c,A\n", tst::Msg::ImportEncoding, 1, ""},
        {"utf16.csv", std::string("\xFF\xFEQ\0,\0a\0", 8), tst::Msg::ImportBinary, 1, ""},
        {"empty.csv", "", tst::Msg::ImportEmpty, 0, ""},
        {"binary.csv", "Q,a,b,c,A\n\x01\x02\x03\n", tst::Msg::ImportBinary, 2, ""},
        {"torn.csv", "Q,a,b,c,A\n\"Q2,a,b,c,A\n", tst::Msg::SheetTornQuote, 2, ""},
        {"narrow.csv", "Q,a,b,c,A\nQ2,a,b\n", tst::Msg::SheetNoSeparator, 2, ""},
        {"koi8.csv", "Q,a,b,c,A\n\xD7\xCF\xD0\xD2\xCF\xD3,\xFC,b,c,A\n", tst::Msg::ImportEncoding, 2, ""},
        {"long.csv", "Q,a,b,c,A\n" + words(120) + ",a,b,c,A\n", tst::Msg::AikenTooLong, 0, "A2"},
        {"two.csv", "Q,a,b,,,A\nQ2,a,b,c,A\n", tst::Msg::AikenFewOptions, 0, "B1"},
        {"six.csv", "Q,a,b,c,d,e,f,A\n", tst::Msg::AikenTooManyOptions, 0, "G1"},
        {"gap.csv", "Q,a,,c,d,A\n", tst::Msg::SheetOptionGap, 0, "C1"},
        {"noanswer.csv", "Q,a,b,c,A\nQ2,a,b,c,X\n", tst::Msg::AikenBadAnswer, 0, "E2"},
        {"header.csv", "Prompt,One,Two,Three,Right\nQ,a,b,c,A\n", tst::Msg::SheetHeaderUnknown, 0, "E1"},
        {"many.csv", csvLine(kahootHeader) + "Q,a,b,c,d,20,\"1,3\"\n", tst::Msg::SheetManyAnswers, 0, "G2"},
        {"ambiguous.csv", "Which?,10,20,2,2\n", tst::Msg::SheetAmbiguousAnswer, 0, "E1"},
        {"type.csv", "Question Text,Question Type,Option 1,Option 2,Option 3,Correct Answer\nQ,Poll,a,b,c,1\n",
         tst::Msg::SheetNotMultipleChoice, 0, "B2"},
        {"again.txt", twoQuestions + "1. สาม\nก. ก\nข. ข\nค. ค\n" + paperKey, tst::Msg::PaperDuplicate, 9, ""},
        {"missing.txt", twoQuestions + "3. สาม\nก. ก\nข. ข\nค. ค\n" + paperKey, tst::Msg::PaperKeyMissing, 9, ""},
        {"unknown.txt", twoQuestions + paperKey + "3. ค\n", tst::Msg::PaperKeyUnknown, 12, ""},
        {"twice.txt", twoQuestions + paperKey + "2. ค\n", tst::Msg::PaperKeyTwice, 12, ""},
        {"badkey.txt", twoQuestions + paperKey + "see page 2\n", tst::Msg::PaperKeyBadEntry, 12, ""},
        {"pastoptions.txt", twoQuestions + "\nเฉลย\n1. ก  2. ง\n", tst::Msg::AikenBadAnswer, 11, ""},
        {"disagree.txt", "1. หนึ่ง\n*ก. ก\nข. ข\nค. ค\n2. สอง\nก. ก\nข. ข\nค. ค\n\nเฉลย\n1. ข 2. ข\n",
         tst::Msg::PaperKeyDisagrees, 11, ""},
        {"stars.txt", "1. หนึ่ง\n*ก. ก\n*ข. ข\nค. ค\n", tst::Msg::PaperManyStars, 3, ""},
        {"after.txt", "1. หนึ่ง\nก. ก\nข. ข\nค. ค\nหมายเหตุ\n" + paperKey, tst::Msg::PaperTextAfterOptions, 5, ""},
        {"nokey.txt", "1. หนึ่ง\n*ก. ก\nข. ข\nค. ค\n2. สอง\nก. ก\nข. ข\nค. ค\n", tst::Msg::PaperNoKey, 5, ""},
        {"fewpaper.txt", "1. หนึ่ง\nก. ก\nข. ข\n2. สอง\nก. ก\nข. ข\nค. ค\n" + paperKey, tst::Msg::AikenFewOptions, 1, ""},
        {"longpaper.txt", "1. " + words(120) + "\nก. ก\nข. ข\nค. ค\n2. สอง\nก. ก\nข. ข\nค. ค\n" + paperKey,
         tst::Msg::AikenTooLong, 1, ""},
    };
}

// Each refusal: by the format the file's name and content give, its message
// and place; on the command line that place printed and nothing written.
TEST(Import, RefusesWithThePlaceAndWritesNothing) {
    for (const Refusal& r : refusals()) {
        SCOPED_TRACE(r.name);
        const tst::ImportFormat* format = tst::importFormatOf(r.name, r.bytes);
        const std::string name = r.name;
        ASSERT_NE(format, nullptr);
        EXPECT_EQ(format->name, name.substr(name.rfind('.') + 1) == "txt" ? "paper" : name.substr(name.rfind('.') + 1));
        std::string codes;
        tst::Fault fault;
        ASSERT_FALSE(format->convert(r.bytes, codes, fault, tst::Language::English));
        EXPECT_EQ(fault.msg, r.msg) << fault.text(tst::Language::English);
        EXPECT_EQ(fault.line, r.line) << fault.text(tst::Language::English);
        EXPECT_EQ(fault.where, r.where) << fault.text(tst::Language::English);

        const fs::path dir = scratchDir(std::string("tst_import_refused_") + r.name);
        writeFile(dir / r.name, r.bytes);
        const std::string in = (dir / r.name).string();
        const ToolResult run = runTst({"import", in, (dir / "OUT.TST").string(), "--from", std::string(format->name)});
        EXPECT_EQ(run.status, 2);
        EXPECT_FALSE(fs::exists(dir / "OUT.TST"));
        EXPECT_EQ(run.err.rfind(fault.placeIn(in) + " error: " + fault.text(tst::Language::English) + "\n", 0), 0u)
            << run.err;
        EXPECT_NE(run.err.find(in + ": nothing written"), std::string::npos) << run.err;
    }
}

// What the command does with a file no sniffer knows, and with --from.
TEST(Import, TheFormatFromTheContentOrNamed) {
    const fs::path dir = scratchDir("tst_import_from");
    const std::string source = (dir / "source.txt").string(), out = (dir / "OUT.TST").string();
    // A source in the program's own format is no paper: import leaves it to encode.
    writeFile(source, record("1. ข้อใดเป็นผลไม้", {"ก. แตงโม", "ข. ผักบุ้ง", "ค. ตะไคร้"}, "ก"));
    ToolResult run = runTst({"import", source, out});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("the format cannot be told from the file: name it with --from (xlsx, qti, moodle-xml, csv, "
                           "aiken, gift, paper)"),
              std::string::npos)
        << run.err;
    run = runTst({"import", source, out, "--from", "word"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("unknown format \"word\""), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(out));

    // A CSV by another name, said to be one; and in Thai.
    writeFile(dir / "quiz.dat", "Which?,one,two,three,C\n");
    run = runTst({"import", (dir / "quiz.dat").string(), out, "--from", "csv"}, {{"LANG", "th_TH.UTF-8"}});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(load(readFile(out)), (std::vector<Loaded>{{{"Which?", "A. one", "B. two", "C. three"}, 3}}));
    EXPECT_NE(run.out.find("เขียนลงแฟ้ม"), std::string::npos) << run.out;
}

// The page and a dropped file: what commandFor picks for the new formats,
// and that sources and Aiken tests keep theirs.
TEST(Import, CommandForTheNewFormats) {
    const std::string paper = "1. ข้อใด\nก. หนึ่ง\nข. สอง\nค. สาม\n\nเฉลย\n1. ข\n";
    struct Case {
        const char* name;
        std::string bytes;
        const char* command;
    } cases[] = {
        {"quiz.csv", "Which?,one,two,three,C\n", "import"},
        {"QUIZ.CSV", "", "import"},
        {"quiz.xlsx", "PK\x03\x04", "import"},
        {"quiz", xlsxOf("quiz.xlsx", ""), "import"},
        // A zip without a workbook is no xlsx; with a manifest it is a QTI package.
        {"package.zip", zipOf("package.zip", {{"imsmanifest.xml", "<manifest/>"}}), "import"},
        {"paper.txt", paper, "import"},
        {"paper.txt", "1) ข้อใด\n*ก. หนึ่ง\nข. สอง\nค. สาม\n", "import"},
        {"aiken.csv", "Which?\nA. a\nANSWER: A\n", "aiken"},
        // Sources: numbered questions and options, but no key section or starred option.
        {"source.txt", record("1. ข้อใด", {"ก. หนึ่ง", "ข. สอง", "ค. สาม"}, "ข"), "encode"},
        {"source.txt", record("1. ข้อใด", {"ก. หนึ่ง", "ข. สอง", "ค. สาม"}, "ข") + record("เฉลยข้อที่แล้ว"), "encode"},
        {"source.txt", record("เฉลย", {"A. one", "B. two", "C. three"}, "A"), "encode"},
        {"key.txt", "เฉลย\n1. ข\n", "encode"},
    };
    for (const Case& c : cases) EXPECT_EQ(tst::commandFor(c.name, c.bytes), c.command) << c.name << ": " << c.bytes;
}

}  // namespace
