// khosop-tst aiken: Aiken quizzes into records of the program's format.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "encoding.h"
#include "support/run_program.h"
#include "tool_run.h"
#include "ui/charset.h"
#include "word_breaks.h"

namespace fs = std::filesystem;

namespace {

// The status and messages kept here are those of the conversion, not of the decoding that follows
// it.
struct Converted {
    ToolResult run;
    std::string decoded;  // the written file as UTF-8, empty when none was written
};

// Takes a quiz through the tool and back: the text is written to a scratch folder, converted, and
// the result decoded by a second run. The name picks the folder, so cases need different names.
Converted convert(const std::string& name, const std::string& aiken) {
    fs::path dir = scratchDir("tst_aiken_" + name);
    writeFile(dir / "in.txt", aiken);
    Converted c;
    c.run = runTst({"aiken", (dir / "in.txt").string(), (dir / "OUT.TST").string()});
    // A refused quiz should leave no file, so decoding is tried only when there is one. An empty
    // text then stands for nothing written.
    if (fs::exists(dir / "OUT.TST")) c.decoded = runTst({"decode", (dir / "OUT.TST").string()}).out;
    return c;
}

// Builds n words of known length: 8 characters for the first and 6, blank included, for each other
// one. The remainder by 10 keeps the number to one digit, so the length stays 8 + 6(n - 1).
std::string words(int n) {
    std::string s = "Question";
    for (int i = 1; i < n; ++i) s += " word" + std::to_string(i % 10);
    return s;
}

TEST(Aiken, ConvertsThaiLabelsAndWrapsLongQuestionsAtBlanks) {
    const std::string longQuestion = words(40);  // 8 + 39 * 6 = 242 characters
    Converted c = convert("thai",
                          "ข้อใดเป็นผลไม้\n"
                          "ก. แตงโม\n"
                          "ข) ผักบุ้ง\n"
                          "ค. ตะไคร้\n"
                          "ง. ข่า\n"
                          "ANSWER: ก\n"
                          "\n" +
                              longQuestion +
                              "\n"
                              "A) yes\n"
                              "B) no\n"
                              "C) maybe\n"
                              "ANSWER: c\n");
    ASSERT_EQ(c.run.status, 0) << c.run.out << c.run.err;
    EXPECT_NE(c.run.out.find("2 questions, options per question: 4 3; 0 errors, 0 warnings"), std::string::npos)
        << c.run.out;

    std::vector<std::string> lines = linesOf(c.decoded);
    // Two records of ten lines each: nine for question and options, then the answer. The check
    // must stop the test on failure, since lines up to index 19 are read below.
    ASSERT_EQ(lines.size(), 20u) << c.decoded;
    const std::vector<std::string> first(lines.begin(), lines.begin() + 10);
    // The label written with a bracket comes out with a point, and unused lines are filled with
    // empty ones so that the answer stands tenth.
    EXPECT_EQ(first, (std::vector<std::string>{"ข้อใดเป็นผลไม้", "ก. แตงโม", "ข. ผักบุ้ง", "ค. ตะไคร้", "ง. ข่า", "", "", "",
                                               "", "ก"}));

    // The long question: lines of at most 77 cells, broken at blanks, nothing lost.
    std::string joined;
    // The second record begins at index 10 and its answer is at 19. The loop walks the question's
    // lines and stops at its first option.
    std::size_t k = 10;
    for (; k < 19 && !lines[k].empty() && lines[k].rfind("A. ", 0) != 0; ++k) {
        EXPECT_LE(lines[k].size(), 77u) << lines[k];
        EXPECT_NE(lines[k].back(), ' ');
        // The blank at a break is dropped from the file, so one is put back between lines. The
        // joined text can match only if each break replaced exactly one blank.
        joined += (joined.empty() ? "" : " ") + lines[k];
    }
    EXPECT_EQ(joined, longQuestion);
    // Three lines hold at most 3 * 77 = 231 characters, too few for 242, so the question fills
    // indexes 10 to 13 and the options start at 14.
    EXPECT_EQ(k, 14u);  // 242 characters take four lines
    EXPECT_EQ(lines[14], "A. yes");
    EXPECT_EQ(lines[16], "C. maybe");
    EXPECT_EQ(lines[19], "C");
}

// Thai runs without blanks are never broken before a mark or a following
// vowel, nor after a leading vowel.
TEST(Aiken, BreaksThaiWithoutBlanksBetweenSyllables) {
    std::string thai;
    for (int i = 0; i < 12; ++i) thai += "ประเทศไทยมีจังหวัด";  // 14 cells each
    Converted c = convert("thai_wrap", thai + "\nก. หนึ่ง\nข. สอง\nค. สาม\nANSWER: ค\n");
    ASSERT_EQ(c.run.status, 0) << c.run.out << c.run.err;
    std::vector<std::string> lines = linesOf(c.decoded);
    ASSERT_GE(lines.size(), 3u);
    std::string joined;
    for (std::size_t k = 0; k < 3; ++k) {
        const std::string& l = lines[k];
        // Joined with nothing between, unlike the question with blanks: a break inside Thai text
        // must neither add nor drop a character.
        joined += l;
        ASSERT_GE(l.size(), 3u);
        // Thai letters take three bytes of UTF-8: U+0E31 and U+0E34..U+0E3A, U+0E47..U+0E4E are marks.
        auto code = static_cast<unsigned char>(l[2]);
        // The second byte tells the halves of the Thai block apart: B8 leads U+0E00 to U+0E3F, B9
        // leads U+0E40 to U+0E7F. The third byte is compared as unsigned, because a signed char
        // would be negative here.
        bool mark = l[1] == '\xB8' && (code == 0xB1 || (code >= 0xB4 && code <= 0xBA));
        bool markHigh = l[1] == '\xB9' && code >= 0x87 && code <= 0x8E;
        // The vowels U+0E30, U+0E32 and U+0E33 are written after their consonant, so a line may
        // not begin with one.
        bool following = l[1] == '\xB8' && (code == 0xB0 || code == 0xB2 || code == 0xB3);
        EXPECT_FALSE(mark || markHigh || following) << "line " << k + 1 << " begins badly: " << l;
        unsigned char last = static_cast<unsigned char>(l[l.size() - 1]);
        // U+0E40 to U+0E44 are written before the consonant they belong to. At a line's end they
        // would be cut off from it.
        bool leadingVowel = l[l.size() - 2] == '\xB9' && last >= 0x80 && last <= 0x84;
        EXPECT_FALSE(leadingVowel) << "line " << k + 1 << " ends with a leading vowel: " << l;
    }
    EXPECT_EQ(joined, thai);
    EXPECT_EQ(lines[3], "ก. หนึ่ง");
}

// Gives the text in the font's code, so that offsets from the word breaker can be compared with
// the lines of a written file. A failed encoding is reported but does not stop the calling test.
std::string codesOf(const std::string& utf8) {
    std::string codes;
    tst::Fault fault;
    EXPECT_TRUE(tst::encodeText(utf8, codes, fault)) << utf8;
    return codes;
}

// Counts the columns a text takes on the screen. Marks sit over or under a letter and the
// underline switch shows nothing, so a line can have far more codes than cells. The casts are
// needed because codes above 127 may be negative as char.
int cellsOf(const std::string& codes) {
    return static_cast<int>(std::count_if(codes.begin(), codes.end(), [](char c) {
        return !charset::isMark(static_cast<uint8_t>(c)) && static_cast<uint8_t>(c) != charset::UnderlineSwitch;
    }));
}

// The lines of the first record of a written file, in the font's code.
std::vector<std::string> recordLines(const std::string& name, const std::string& aiken) {
    fs::path dir = scratchDir("tst_aiken_" + name);
    writeFile(dir / "in.txt", aiken);
    ToolResult run = runTst({"aiken", (dir / "in.txt").string(), (dir / "OUT.TST").string()});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    // Reads the file as written, not decoded, because breaks and widths are measured in the font's
    // code. Only the first nine lines are kept; the tenth is the answer.
    std::vector<std::string> lines = linesOf(readFile(dir / "OUT.TST"));
    if (lines.size() > 9) lines.resize(9);
    return lines;
}

// Long Thai questions and options, with few blanks or none.
struct LongThai {
    // Also used for the scratch folder and the test's name, where GoogleTest accepts only letters,
    // digits and underscores.
    const char* name;
    std::string question;
    std::vector<std::string> options;
};

// A new case needs three or four options, because the test below has four labels, and the wrapped
// texts must fit nine lines together. At least one text must be so long that it breaks where there
// is no blank.
const LongThai longThai[] = {
    {"governor",
     "ผู้ว่าราชการจังหวัดเป็นผู้บังคับบัญชาข้าราชการส่วนภูมิภาคในจังหวัดและรับผิดชอบการบริหารราชการของจังหวัด"
     "ข้อใดกล่าวถูกต้องเกี่ยวกับอำนาจหน้าที่ของผู้ว่าราชการจังหวัด",
     {"เป็นผู้บังคับบัญชาข้าราชการทุกคนในจังหวัดรวมทั้งข้าราชการส่วนกลางที่ไปประจำอยู่ในจังหวัดและพนักงานส่วนท้องถิ่น",
      "รับผิดชอบการบริหารราชการส่วนภูมิภาคเท่านั้น", "แต่งตั้งนายอำเภอ", "ไม่มีข้อใดถูก"}},
    {"bus",
     "ผู้โดยสารรถโดยสารประจำทางที่เดินทางจากกรุงเทพมหานครไปยังจังหวัดเชียงใหม่ต้องเปลี่ยนรถที่สถานีขนส่งผู้โดยสาร"
     "จังหวัดนครสวรรค์กี่ครั้งถ้ารถโดยสารประจำทางเที่ยวแรกออกเดินทางตอนเช้า",
     {"หนึ่งครั้ง", "สองครั้ง", "ไม่ต้องเปลี่ยนรถเพราะรถโดยสารประจำทางวิ่งตรงจากสถานีขนส่งกรุงเทพมหานครถึงสถานีขนส่งเชียงใหม่"}},
    {"blanks_between_phrases",
     "นักเรียนชั้นมัธยมศึกษาปีที่หกต้องสอบวิชาคณิตศาสตร์ วิทยาศาสตร์ ภาษาไทย และภาษาอังกฤษ "
     "ก่อนเข้ามหาวิทยาลัยในปีการศึกษาหน้านักเรียนควรเตรียมตัวอย่างไรจึงจะสอบผ่านทุกวิชาและได้คะแนนดีพอที่จะเข้าคณะที่ต้องการ",
     {"อ่านหนังสือทบทวนบทเรียนทุกวันและทำแบบฝึกหัดจากข้อสอบเก่าหลายปีย้อนหลังอย่างสม่ำเสมอ และพักผ่อนให้เพียงพอก่อนวันสอบ", "เล่นเกม",
      "นอนหลับ"}},
    {"digits_and_latin",
     "ในปีพุทธศักราช๒๕๖๗ประเทศไทยมีประชากรประมาณหกสิบหกล้านคนและโรงเรียนหลายแห่งสอนภาษาCและภาษาPython"
     "ให้นักเรียนเขียนโปรแกรมคอมพิวเตอร์ตั้งแต่ชั้นประถมศึกษา",
     {"ถูก", "ผิด", "ไม่แน่ใจเพราะไม่มีข้อมูลเกี่ยวกับจำนวนประชากรและการเรียนการสอนวิชาคอมพิวเตอร์ในโรงเรียน"}},
    {"underlined_word",
     "ข้อใดเป็นความหมายของคำว่า\x13สิ่งแวดล้อม\x13ที่ถูกต้องที่สุดตามที่ได้เรียนมาในวิชาวิทยาศาสตร์สิ่งแวดล้อม"
     "ของภาคเรียนที่หนึ่ง",
     {"สิ่งต่างๆที่อยู่รอบตัวเราทั้งที่มีชีวิตและไม่มีชีวิตรวมทั้งสิ่งที่มนุษย์สร้างขึ้นและสิ่งที่เกิดขึ้นเองตามธรรมชาติ", "ต้นไม้", "แม่น้ำ"}},
};

// GoogleTest finds this by the argument's namespace and prints the name in place of the object's
// raw bytes.
void PrintTo(const LongThai& t, std::ostream* os) { *os << t.name; }

class AikenWrapsThai : public ::testing::TestWithParam<LongThai> {};

// Every break of a long Thai text falls at a blank or where the word breaker
// says a word begins, and at a word only on a line that holds no blank.
TEST_P(AikenWrapsThai, AtBlanksOrWhereWordsBegin) {
    const LongThai& t = GetParam();
    std::string aiken = t.question + "\n";
    const char* labels[] = {"ก", "ข", "ค", "ง"};
    for (std::size_t i = 0; i < t.options.size(); ++i) aiken += std::string(labels[i]) + ". " + t.options[i] + "\n";
    aiken += "ANSWER: ก\n";
    std::vector<std::string> lines = recordLines(t.name, aiken);

    // The pieces of each text: the question's lines, then each option's.
    std::vector<std::vector<std::string>> pieces(1);
    // Puts the wrapped lines back into one list per text. A Thai label followed by a point and a
    // blank opens a new list; other lines continue the latest one.
    for (const std::string& line : lines) {
        if (line.empty()) continue;
        if (line.size() > 3 && line.compare(1, 2, ". ") == 0 && static_cast<uint8_t>(line[0]) >= 161) {
            pieces.push_back({line.substr(3)});
        } else if (pieces.size() > 1) {
            // Six blanks bring a continuation under the option's words. Option lines are drawn at
            // x 42 with a three-cell label, others at x 18: 42 + 3 * 8 and 18 + 6 * 8 are both 66.
            ASSERT_EQ(line.rfind("      ", 0), 0u) << "an option's continuation is indented";
            pieces.back().push_back(line.substr(6));
        } else {
            pieces.back().push_back(line);
        }
    }
    // Must hold before the loop, which pairs list k with option k - 1.
    ASSERT_EQ(pieces.size(), t.options.size() + 1);

    int inWords = 0;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const std::string text = codesOf(k == 0 ? t.question : t.options[k - 1]);
        const std::vector<std::size_t> words = tst::findWordBreaks(text);
        // The position reached in the unwrapped text. Blanks dropped at a break are skipped, and
        // each piece must then match exactly at this place, so lost, doubled or reordered text
        // fails.
        std::size_t at = 0;
        for (std::size_t i = 0; i < pieces[k].size(); ++i) {
            const std::string& piece = pieces[k][i];
            while (at < text.size() && text[at] == ' ') ++at;
            ASSERT_EQ(text.compare(at, piece.size(), piece), 0) << "text " << k << " line " << i;
            // Options have 77 - 6 = 71 cells, since their words begin six cells further right than
            // a question's.
            EXPECT_LE(cellsOf(piece), k == 0 ? 77 : 71);
            at += piece.size();
            // The last piece has no break after it, and a break at a blank needs no further check.
            // What remains are breaks between two characters.
            if (i + 1 == pieces[k].size() || text[at] == ' ') continue;
            EXPECT_TRUE(std::binary_search(words.begin(), words.end(), at))
                << "text " << k << " breaks inside a word at " << at << " after: " << piece;
            // A break at a word is the second choice: a piece that still holds a blank should have
            // ended there.
            EXPECT_EQ(piece.find(' '), std::string::npos) << "a blank was there to break at: " << piece;
            ++inWords;
        }
        EXPECT_EQ(at, text.size()) << "text " << k << " comes out whole";
    }
    // Keeps the case honest: if it broke at blanks alone, the checks on word breaks would never
    // have run.
    EXPECT_GE(inWords, 1) << "the case breaks at no word";
}

INSTANTIATE_TEST_SUITE_P(Questions, AikenWrapsThai, ::testing::ValuesIn(longThai),
                         [](const ::testing::TestParamInfo<LongThai>& p) { return std::string(p.param.name); });

// A word longer than a line, for which the breaker finds no place: it is
// broken inside, where the line is full, but never before a mark or a
// following vowel.
TEST(Aiken, BreaksAWordLongerThanALineInside) {
    struct Case {
        const char* name;
        std::string word;
        int firstCells;  // of the first line
    } cases[] = {
        {"one_letter",
         [] {
             std::string w;
             for (int i = 0; i < 90; ++i) w += "ฮ";
             return w;
         }(),
         77},
        // 119 codes fit on a line: the 60th letter would leave its tone mark behind.
        {"consonant_and_tone",
         [] {
             std::string w;
             for (int i = 0; i < 100; ++i) w += "ก้";
             return w;
         }(),
         59},
        {"with_sara_am",
         [] {
             std::string w;
             for (int i = 0; i < 40; ++i) w += "ก้ำ";
             return w;
         }(),
         76},
    };
    for (const Case& c : cases) {
        const std::string word = codesOf(c.word);
        // Without this the case could pass by breaking at a word, and the break inside a word
        // would go untested.
        ASSERT_TRUE(tst::findWordBreaks(word).empty()) << c.name << ": the breaker sees one word";
        std::vector<std::string> lines = recordLines(c.name, c.word + "\nก. หนึ่ง\nข. สอง\nค. สาม\nANSWER: ค\n");
        ASSERT_GE(lines.size(), 3u) << c.name;
        EXPECT_EQ(cellsOf(lines[0]), c.firstCells) << c.name;
        // Two lines must hold the whole word: for the letters with a tone mark, 59 pairs and then
        // the other 41.
        EXPECT_EQ(lines[0] + lines[1], word) << c.name;
        auto second = static_cast<uint8_t>(lines[1][0]);
        EXPECT_FALSE(charset::isMark(second) || second == 207)
            << c.name << ": the second line begins with " << int(second);
    }
}

// A quiz the tool must turn down, with the line of in.txt it must name and a part of the message
// it must give.
struct Refusal {
    const char* name;
    std::string aiken;
    int line;
    const char* says;
};

const Refusal refusals[] = {
    // 119 words of six characters after "Question": 11 on the first line, 12 on each next.
    {"too_long", "First\nA. a\nB. b\nC. c\nANSWER: A\n\n" + words(120) + "\nA. a\nB. b\nC. c\nANSWER: B\n", 7,
     "question 2 needs 13 lines on the screen, but only 9 fit"},
    {"six_options", "Which?\nA. a\nB. b\nC. c\nD. d\nE. e\nF. f\nANSWER: A\n", 7, "question 1 has more than 5 options"},
    {"answer_without_option", "Which?\nA. a\nB. b\nC. c\nD. d\nANSWER: E\n", 6,
     "question 1: the answer \"E\" names no option of the question"},
    {"two_options", "Which?\nA. a\nB. b\nANSWER: A\n", 1, "question 1 has 2 options: the program needs 3 to 5"},
    {"no_answer_line", "Which?\nA. a\nB. b\nC. c\n", 1, "question 1 has no ANSWER: line"},
    {"labels_out_of_order", "Which?\nA. a\nC. c\nB. b\nANSWER: A\n", 3, "option label \"C\" is out of order"},
    {"character_without_code", "Which \xE2\x80\x9Cone\xE2\x80\x9D?\nA. a\nB. b\nC. c\nANSWER: A\n", 1,
     "U+201C LEFT DOUBLE QUOTATION MARK has no code in the font"},
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class AikenRefuses : public ::testing::TestWithParam<Refusal> {};

// The decoded text is empty only if no file was written or decoding gave nothing, so status 2 and
// the closing message are checked as well.
TEST_P(AikenRefuses, WithTheLineAndWritesNothing) {
    const Refusal& r = GetParam();
    Converted c = convert(r.name, r.aiken);
    EXPECT_EQ(c.run.status, 2);
    EXPECT_EQ(c.decoded, "");
    const std::string where = "in.txt:" + std::to_string(r.line) + ":";
    std::vector<std::string> lines = linesOf(c.run.err);
    // One fault and one closing line. In the case with two curly quotes, only the first is
    // reported.
    ASSERT_EQ(lines.size(), 2u) << c.run.err;
    EXPECT_NE(lines[0].find(where), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(r.says), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("nothing written"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Faults, AikenRefuses, ::testing::ValuesIn(refusals),
                         [](const ::testing::TestParamInfo<Refusal>& p) { return std::string(p.param.name); });

}  // namespace
