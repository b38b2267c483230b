/*
 * Turns a message number, a language and a few arguments into finished text. The rows of one
 * constant table hold both languages, a check at compile time ties their order to the numbers, and
 * a lookup is then a plain index. Both forms of say run through the same template, which copies
 * the chosen text and puts the arguments into its numbered places, and countOf gets its noun the
 * same way. The language is handed in on every call and nothing is remembered between calls, so
 * calls may come in any order. A caller without a language of its own can take one from the locale
 * variables first.
 */
#include "messages.h"

#include <cstddef>
#include <cstdlib>
#include <iterator>

namespace tst {

namespace {

// One message in both languages. The pointers lead to string literals, which live as long as the
// program, so rows can be handed out by reference and viewed without copying. A row may be a whole
// sentence, a word, or a fragment that another row takes as an argument: "the rest" put into "{1}
// becomes the key line of question {2}" with "7" reads "the rest becomes the key line of question
// 7".
struct Text {
    // Read only by the compile-time check further down. The lookup goes by the row's position and
    // never compares this field, so its whole use is to prove that the position is right.
    Msg msg;
    // Used for every language value but Thai. Where a count goes in, many of these texts have a
    // bare place, as in "({1})", with no noun beside it: countOf supplies number and noun together
    // in English, so a noun written here as well would appear twice. Rows that do write their own
    // noun, such as "{1} tabs", need the plain number instead.
    const char* english;
    // Places are bound by number, not by position, so the Thai sentence may take the arguments in
    // whatever order its grammar wants, or use one twice. The numbers must still mean the same
    // arguments as in the English text, because the caller passes one list for both. The
    // compile-time check looks at msg alone, so this agreement has to be kept by hand whenever
    // either text is changed.
    const char* thai;
};

// One row per message; {1}..{9} stand for the arguments.
constexpr Text texts[] = {
    {Msg::Error, "error", "ข้อผิดพลาด"},
    {Msg::Warning, "warning", "คำเตือน"},

    {Msg::FileUnreadable, "cannot be read", "อ่านแฟ้มนี้ไม่ได้"},
    {Msg::FileUnwritable, "cannot be written", "เขียนแฟ้มนี้ไม่ได้"},
    {Msg::DirectoryUnwritable, "the directory cannot be made or written", "สร้างหรือเขียนลงโฟลเดอร์นี้ไม่ได้"},
    {Msg::IsDirectory, "it is a directory", "เป็นโฟลเดอร์"},
    {Msg::NotRegularFile, "it is not a regular file", "ไม่ใช่แฟ้มธรรมดา"},
    {Msg::TooLarge, "it is larger than {1} bytes, the most this tool reads",
     "ใหญ่เกิน {1} ไบต์ ซึ่งเป็นขนาดที่เครื่องมือนี้อ่านได้มากที่สุด"},
    {Msg::ReadOnly, "it is read-only", "เป็นแฟ้มอ่านอย่างเดียว"},
    {Msg::SameAsInput, "is the input file itself; nothing written", "คือแฟ้มต้นฉบับเอง จึงไม่ได้เขียนแฟ้ม"},
    {Msg::OutOfMemory, "out of memory", "หน่วยความจำไม่พอ"},

    {Msg::EmptyFile, "the file is empty: the program finds no question in it", "แฟ้มว่างเปล่า: โปรแกรมจะไม่พบข้อสอบเลย"},
    {Msg::FirstLineEmpty, "the first line is empty: the program takes the file to have no questions",
     "บรรทัดแรกของแฟ้มว่าง: โปรแกรมจะถือว่าแฟ้มนี้ไม่มีข้อสอบเลย"},
    {Msg::RecordStartsEmpty,
     "empty line where question {1} should begin: the program refuses the whole file as one without questions",
     "มีบรรทัดว่างตรงที่ข้อ {1} ควรเริ่ม: โปรแกรมจะถือว่าทั้งแฟ้มไม่มีข้อสอบเลย"},
    {Msg::HintTrailingBlank, " (remove the empty lines after the last question)", " (ให้ลบบรรทัดว่างหลังข้อสุดท้ายออก)"},
    {Msg::HintRecordShape, " (every question takes exactly ten lines: nine lines of text, then the key line)",
     " (ข้อสอบแต่ละข้อต้องมี 10 บรรทัดพอดี คือข้อความ 9 บรรทัด แล้วตามด้วยบรรทัดเฉลย)"},
    {Msg::Ignored, "the program loads at most 50 questions: from this line on ({1}) nothing is read",
     "โปรแกรมอ่านข้อสอบได้ไม่เกิน 50 ข้อ: ตั้งแต่บรรทัดนี้ไป (อีก {1} บรรทัด) จะไม่ถูกอ่านเลย"},
    {Msg::CtrlZ, "Ctrl-Z at column {1}: the program reads nothing after it ({2})",
     "พบ Ctrl-Z ที่คอลัมน์ {1}: โปรแกรมจะไม่อ่านอะไรหลังจากนี้อีก ({2} ไบต์)"},

    {Msg::LongLine,
     "line of {1} characters, more than 120: the program breaks it after character 120 and reads the rest as "
     "a line of its own; {2}",
     "บรรทัดยาว {1} ตัวอักษร เกิน 120: โปรแกรมจะตัดบรรทัดหลังตัวที่ 120 และอ่านส่วนที่เหลือเป็นอีกบรรทัดหนึ่ง {2}"},
    {Msg::Line120,
     "line of exactly 120 characters: the program ends the line there and reads the line end after it as one "
     "more, empty line; {2}",
     "บรรทัดยาว 120 ตัวอักษรพอดี: โปรแกรมจะจบบรรทัดตรงนั้น แล้วอ่านการขึ้นบรรทัดใหม่ที่ตามมาเป็นบรรทัดว่างอีกหนึ่งบรรทัด {2}"},
    {Msg::TheRest, "the rest", "ส่วนที่เหลือ"},
    {Msg::TheEmptyLine, "that empty line", "บรรทัดว่างนั้น"},
    {Msg::ShiftText,
     "{1} becomes line {2} of question {3}, lines {4}-{5} shift down, and line {5} is read as its key line; "
     "every later question shifts too",
     "{1}จะกลายเป็นบรรทัดที่ {2} ของข้อ {3} บรรทัด {4}-{5} จะเลื่อนลง และบรรทัด {5} จะถูกอ่านเป็นบรรทัดเฉลยของข้อนี้ "
     "ข้อต่อ ๆ ไปทั้งหมดก็จะเลื่อนตามไปด้วย"},
    {Msg::ShiftTextOneLine,
     "{1} becomes line {2} of question {3}, and line {4} shifts down and is read as its key line; every later "
     "question shifts too",
     "{1}จะกลายเป็นบรรทัดที่ {2} ของข้อ {3} และบรรทัด {4} จะเลื่อนลงไปเป็นบรรทัดเฉลยของข้อนี้ "
     "ข้อต่อ ๆ ไปทั้งหมดก็จะเลื่อนตามไปด้วย"},
    {Msg::ShiftTextSameLine,
     "{1} becomes line {2} of question {3}, and even its key line is taken from this line; every later question "
     "shifts too",
     "{1}จะกลายเป็นบรรทัดที่ {2} ของข้อ {3} และบรรทัดเฉลยของข้อนี้ก็จะมาจากบรรทัดนี้ด้วย ข้อต่อ ๆ ไปทั้งหมดก็จะเลื่อนตามไปด้วย"},
    {Msg::ShiftTextToEnd,
     "{1} becomes line {2} of question {3}, and the lines after it shift down to the end of the file",
     "{1}จะกลายเป็นบรรทัดที่ {2} ของข้อ {3} และบรรทัดหลังจากนั้นจะเลื่อนลงไปจนจบแฟ้ม"},
    {Msg::ShiftKey,
     "{1} becomes the key line of question {2}, and line {3} starts question {4}; every later question shifts too",
     "{1}จะกลายเป็นบรรทัดเฉลยของข้อ {2} และบรรทัด {3} จะกลายเป็นบรรทัดแรกของข้อ {4} ข้อต่อ ๆ ไปทั้งหมดก็จะเลื่อนตามไปด้วย"},
    {Msg::ShiftKeyEnd, "{1} becomes the key line of question {2}", "{1}จะกลายเป็นบรรทัดเฉลยของข้อ {2}"},
    {Msg::ShiftNext, "{1} becomes the first line of question {2}, and every later line shifts down",
     "{1}จะกลายเป็นบรรทัดแรกของข้อ {2} และบรรทัดต่อ ๆ ไปทั้งหมดจะเลื่อนลง"},
    {Msg::ShiftRefuse, "{1} stands where question {2} should begin, and the program refuses the whole file",
     "{1}จะอยู่ตรงที่ข้อ {2} ควรเริ่ม และโปรแกรมจะถือว่าทั้งแฟ้มไม่มีข้อสอบ"},
    {Msg::ShiftIgnored, "{1} falls after the 50th question and is not read", "{1}จะอยู่หลังข้อที่ 50 และจะไม่ถูกอ่าน"},
    {Msg::BareCr,
     "the line ends with a carriage return alone: the program sees no line end here and joins the next line to "
     "this one",
     "บรรทัดนี้จบด้วยรหัส CR เพียงตัวเดียว: โปรแกรมจะไม่ถือว่าขึ้นบรรทัดใหม่ และจะนำบรรทัดถัดไปมาต่อท้ายบรรทัดนี้"},
    {Msg::BareCrMany,
     "{1}, from this one on, end with a carriage return alone: the program sees no line end there and joins "
     "them into one line",
     "ตั้งแต่บรรทัดนี้ไปมี {1} บรรทัดที่จบด้วยรหัส CR เพียงตัวเดียว: โปรแกรมจะไม่ถือว่าขึ้นบรรทัดใหม่ "
     "และจะนำบรรทัดเหล่านั้นมาต่อกันเป็นบรรทัดเดียว"},

    {Msg::TabOne, "the tab at column {1} disappears: the program skips tabs (use blanks)",
     "แท็บที่คอลัมน์ {1} จะหายไป เพราะโปรแกรมข้ามรหัสแท็บ (ให้ใช้ช่องว่างแทน)"},
    {Msg::TabMany, "{1} tabs (the first at column {2}) disappear: the program skips tabs (use blanks)",
     "แท็บ {1} ตัว (ตัวแรกที่คอลัมน์ {2}) จะหายไป เพราะโปรแกรมข้ามรหัสแท็บ (ให้ใช้ช่องว่างแทน)"},
    {Msg::ControlOne, "control byte {1} at column {2} disappears: the program skips it",
     "รหัสควบคุม {1} ที่คอลัมน์ {2} จะหายไป เพราะโปรแกรมข้ามรหัสนี้"},
    {Msg::ControlMany, "{1} control bytes (the first, {2}, at column {3}) disappear: the program skips them",
     "รหัสควบคุม {1} ตัว (ตัวแรกคือ {2} ที่คอลัมน์ {3}) จะหายไป เพราะโปรแกรมข้ามรหัสเหล่านี้"},
    {Msg::NoGlyphOne, "byte {1} at column {2} has no glyph in the font: it shows as an empty cell",
     "ไบต์ {1} ที่คอลัมน์ {2} ไม่มีรูปอักษรในฟอนต์ของโปรแกรม จะแสดงเป็นช่องว่าง"},
    {Msg::NoGlyphMany,
     "{1} bytes have no glyph in the font (the first, {2}, at column {3}): each shows as an empty cell",
     "มีไบต์ที่ไม่มีรูปอักษรในฟอนต์ {1} ตัว (ตัวแรกคือ {2} ที่คอลัมน์ {3}) แต่ละตัวจะแสดงเป็นช่องว่าง"},

    {Msg::QuestionNoun, "question", "ข้อ"},
    {Msg::PageNoun, "page", "หน้า"},
    {Msg::HelpPageNoun, "help page", "หน้า"},
    {Msg::LineNoun, "line", "บรรทัด"},
    {Msg::ByteNoun, "byte", "ไบต์"},
    {Msg::OptionNoun, "option", "ตัวเลือก"},
    {Msg::OptionLineNoun, "option line", "บรรทัดตัวเลือก"},
    {Msg::TooWide,
     "line {1} of {2} {3} takes {4} cells: drawn from x {5} it runs past the right edge of the screen (at most "
     "{6} cells fit there)",
     "บรรทัดที่ {1} ของ{2} {3} กว้าง {4} ช่องอักษร เมื่อวาดเริ่มที่ x {5} จะล้นขอบขวาของจอ (ตรงนี้ใส่ได้ไม่เกิน {6} ช่อง)"},

    {Msg::ShortRecord,
     "the file ends after line {1} of question {2}: the question has no key line, so no answer can be right",
     "แฟ้มจบหลังบรรทัดที่ {1} ของข้อ {2}: ข้อนี้ไม่มีบรรทัดเฉลย จึงไม่มีคำตอบใดถูกได้เลย"},
    {Msg::KeyEmpty, "the key line of question {1} is empty: it names no answer, so no answer can be right",
     "บรรทัดเฉลยของข้อ {1} ว่าง: ไม่ได้ระบุคำตอบ จึงไม่มีคำตอบใดถูกได้เลย"},
    {Msg::KeyBlank,
     "the key line of question {1} begins with a blank: only its first character counts, so it names no answer "
     "and no answer can be right",
     "บรรทัดเฉลยของข้อ {1} ขึ้นต้นด้วยช่องว่าง: โปรแกรมดูเฉพาะตัวอักษรแรก จึงไม่ได้ระบุคำตอบ และไม่มีคำตอบใดถูกได้เลย"},
    {Msg::KeyUnknown,
     "the key line of question {1} begins with \"{2}\", which names no answer (use 1-5, A-E, a-e or ก ข ค ง จ): "
     "no answer can be right",
     "บรรทัดเฉลยของข้อ {1} ขึ้นต้นด้วย \"{2}\" ซึ่งไม่ใช่คำตอบ (ให้ใช้ 1-5, A-E, a-e หรือ ก ข ค ง จ) "
     "จึงไม่มีคำตอบใดถูกได้เลย"},
    {Msg::KeyExtra,
     "only the first character of the key line of question {1} counts, \"{2}\" (answer {3}); the rest, \"{4}\", "
     "is ignored",
     "โปรแกรมดูเฉพาะตัวอักษรแรกของบรรทัดเฉลยของข้อ {1} คือ \"{2}\" (คำตอบที่ {3}) ส่วนที่เหลือ \"{4}\" จะไม่ถูกใช้"},
    {Msg::KeyPastOptions,
     "the key of question {1} is answer {2}, but the question has only {3}: no answer can be right",
     "เฉลยของข้อ {1} คือคำตอบที่ {2} แต่ข้อนี้มีตัวเลือกเพียง {3} ตัว จึงไม่มีคำตอบใดถูกได้เลย"},
    {Msg::KeyPastNoOptions,
     "the key of question {1} is answer {2}, but the question has no option lines and the learner can choose "
     "only answer 1: no answer can be right",
     "เฉลยของข้อ {1} คือคำตอบที่ {2} แต่ข้อนี้ไม่มีบรรทัดตัวเลือก ผู้สอบเลือกได้เพียงคำตอบที่ 1 "
     "จึงไม่มีคำตอบใดถูกได้เลย"},
    {Msg::NoOptions,
     "question {1} has no option lines (lines that begin with a marker and a point, such as \"A.\"): the "
     "program draws no answer boxes",
     "ข้อ {1} ไม่มีบรรทัดตัวเลือก (บรรทัดที่ขึ้นต้นด้วยอักษรกำกับและจุด เช่น \"ก.\") โปรแกรมจะไม่วาดกล่องคำตอบ"},
    {Msg::FewOptions,
     "question {1} has {2}: the program draws the answer boxes and their labels only for 3 to 5 options",
     "ข้อ {1} มีบรรทัดตัวเลือก {2} บรรทัด: โปรแกรมจะวาดกล่องคำตอบและอักษรกำกับให้เฉพาะข้อที่มี 3 ถึง 5 ตัวเลือก"},
    {Msg::ManyOptions,
     "question {1} has {2}: the program draws no answer boxes for more than 5, and the options after the fifth "
     "can never be chosen",
     "ข้อ {1} มีบรรทัดตัวเลือก {2} บรรทัด: ถ้าเกิน 5 ตัวเลือก โปรแกรมจะไม่วาดกล่องคำตอบ "
     "และตัวเลือกหลังตัวที่ 5 จะเลือกไม่ได้เลย"},
    {Msg::MixedMarkers, "the options of question {1} mix marker kinds ({2}): the labels under the boxes show {3}",
     "ตัวเลือกของข้อ {1} ใช้อักษรกำกับปนกันหลายแบบ ({2}) อักษรใต้กล่องคำตอบจะแสดงเป็น {3}"},
    {Msg::MarkerOrder,
     "option {1} of question {2} is marked \"{3}\": the program counts options by their place, so it is answer "
     "{1}, not {4}",
     "ตัวเลือกที่ {1} ของข้อ {2} กำกับด้วย \"{3}\": โปรแกรมนับตัวเลือกตามลำดับที่อยู่ "
     "ตัวเลือกนี้จึงเป็นคำตอบที่ {1} ไม่ใช่ {4}"},
    {Msg::LooksLikeOptionBlank,
     "line {1} of question {2} looks like an option but begins with a blank: it is drawn as plain text and gets "
     "no answer box",
     "บรรทัดที่ {1} ของข้อ {2} ดูเหมือนตัวเลือก แต่ขึ้นต้นด้วยช่องว่าง โปรแกรมจะแสดงเป็นข้อความธรรมดาและไม่นับเป็นตัวเลือก"},
    {Msg::LooksLikeOptionParen,
     "line {1} of question {2} looks like an option, but an option needs a point after its marker (\"{3}.\", not "
     "\"{3})\"): it is drawn as plain text and gets no answer box",
     "บรรทัดที่ {1} ของข้อ {2} ดูเหมือนตัวเลือก แต่ตัวเลือกต้องมีจุดตามหลังอักษรกำกับ (\"{3}.\" ไม่ใช่ \"{3})\") "
     "โปรแกรมจะแสดงเป็นข้อความธรรมดาและไม่นับเป็นตัวเลือก"},

    {Msg::SumQuestions, "{1}", "ข้อสอบ {1} ข้อ"},
    {Msg::SumPages, "{1}", "คำแนะนำ {1} หน้า"},
    {Msg::SumOptionsEach, "{1} each", "ข้อละ {1} ตัวเลือก"},
    {Msg::SumOptionsList, "options per question: {1}", "จำนวนตัวเลือกของแต่ละข้อ: {1}"},
    {Msg::SumRefused, "refused: the program will say that the file has no questions",
     "ใช้ไม่ได้: โปรแกรมจะแจ้งว่าแฟ้มนี้ไม่มีข้อสอบ"},
    {Msg::SumCounts, "{1}, {2}", "ข้อผิดพลาด {1} แห่ง คำเตือน {2} แห่ง"},
    {Msg::SumWritten, "written to {1}", "เขียนลงแฟ้ม {1} แล้ว"},
    {Msg::SumNotWritten, "{1} not written, as the result has errors (--force writes it all the same)",
     "ไม่ได้เขียนแฟ้ม {1} เพราะผลมีข้อผิดพลาด (ใส่ --force เพื่อเขียนทั้งที่มีข้อผิดพลาด)"},

    {Msg::EncodeNoCode, "{1} has no code in the font; nothing written",
     "อักขระ {1} ไม่มีรหัสในฟอนต์ของโปรแกรม จึงไม่ได้เขียนแฟ้ม"},
    {Msg::EncodeBadUtf8, "byte 0x{1} is not valid UTF-8; nothing written", "ไบต์ 0x{1} ไม่ใช่ UTF-8 ที่ถูกต้อง จึงไม่ได้เขียนแฟ้ม"},

    {Msg::DecodeUnknown, "bytes that stand for no character: {1}; shown as U+FFFD",
     "มี {1} ไบต์ที่ไม่ตรงกับอักขระใด แสดงเป็น U+FFFD"},

    {Msg::AikenNoQuestion, "no question found", "ไม่พบข้อสอบในแฟ้มนี้"},
    {Msg::AikenBlankInside, "empty line inside question {1}, before its ANSWER: line",
     "มีบรรทัดว่างอยู่ภายในข้อ {1} ก่อนถึงบรรทัด ANSWER:"},
    {Msg::AikenNoText, "question {1} has no question text before its first option", "ข้อ {1} ไม่มีคำถามก่อนตัวเลือกแรก"},
    {Msg::AikenExpectOption, "question {1}: an option (\"A. ...\" or \"A) ...\") or the ANSWER: line was expected",
     "ข้อ {1}: บรรทัดนี้ควรเป็นตัวเลือก (\"ก. ...\" หรือ \"A) ...\") หรือบรรทัด ANSWER:"},
    {Msg::AikenLabelOrder, "question {1}: option label \"{2}\" is out of order, \"{3}\" was expected",
     "ข้อ {1}: อักษรกำกับตัวเลือก \"{2}\" ไม่ตรงตามลำดับ ควรเป็น \"{3}\""},
    {Msg::AikenMixedLabels, "question {1}: option label \"{2}\" is of another kind than the first option's",
     "ข้อ {1}: อักษรกำกับตัวเลือก \"{2}\" เป็นคนละแบบกับของตัวเลือกแรก"},
    {Msg::AikenTooManyOptions, "question {1} has more than 5 options: the program shows at most 5",
     "ข้อ {1} มีตัวเลือกเกิน 5 ตัว: โปรแกรมแสดงได้ไม่เกิน 5 ตัวเลือก"},
    {Msg::AikenFewOptions, "question {1} has {2}: the program needs 3 to 5 options",
     "ข้อ {1} มีตัวเลือก {2} ตัว: โปรแกรมต้องการ 3 ถึง 5 ตัวเลือก"},
    {Msg::AikenNoAnswer, "question {1} has no ANSWER: line", "ข้อ {1} ไม่มีบรรทัด ANSWER:"},
    {Msg::AikenBadAnswer, "question {1}: the answer \"{2}\" names no option of the question",
     "ข้อ {1}: คำตอบ \"{2}\" ไม่ตรงกับตัวเลือกใดของข้อนี้"},
    {Msg::AikenTooLong,
     "question {1} needs {2} lines on the screen, but only 9 fit (the question and its options together)",
     "ข้อ {1} ต้องใช้ {2} บรรทัดบนจอ แต่ใส่ได้เพียง 9 บรรทัด (รวมคำถามและตัวเลือก)"},
    {Msg::AikenTooManyQuestions, "question 51: the program loads at most 50 questions",
     "ข้อที่ 51: โปรแกรมอ่านข้อสอบได้ไม่เกิน 50 ข้อ"},
    {Msg::AikenTextAfterAnswer, "question {1}: the ANSWER: line must hold one letter only",
     "ข้อ {1}: บรรทัด ANSWER: ต้องมีอักษรคำตอบเพียงตัวเดียว"},
    {Msg::NothingWritten, "nothing written", "ไม่ได้เขียนแฟ้ม"},

    {Msg::ImportEmpty, "the file is empty", "แฟ้มว่างเปล่า"},
    {Msg::ImportBinary, "not a text file (a control byte or a NUL): not a test, a sheet or a paper",
     "ไม่ใช่แฟ้มข้อความ (มีไบต์ควบคุมหรือ NUL) จึงไม่ใช่ข้อสอบ ตาราง หรือกระดาษข้อสอบ"},
    {Msg::ImportEncoding, "the text is neither UTF-8 nor Windows-874 (TIS-620): save it as UTF-8",
     "ข้อความไม่ได้เข้ารหัสแบบ UTF-8 หรือ Windows-874 (TIS-620) ให้บันทึกเป็น UTF-8"},
    {Msg::ImportUnknownFormat, "the format cannot be told from the file: name it with --from ({1})",
     "บอกรูปแบบของแฟ้มจากเนื้อหาไม่ได้ ให้ระบุด้วย --from ({1})"},
    {Msg::ImportNoSuchFormat, "unknown format \"{1}\" for --from: one of {2}",
     "ไม่รู้จักรูปแบบ \"{1}\" ของ --from ต้องเป็นหนึ่งใน {2}"},
    {Msg::SheetTornQuote, "a quoted field that is never closed begins here",
     "ช่องข้อมูลที่เปิดเครื่องหมายคำพูดตรงนี้ไม่มีเครื่องหมายปิด"},
    {Msg::SheetBadQuote, "text after the closing quote of a field", "มีข้อความต่อจากเครื่องหมายคำพูดปิดของช่องข้อมูล"},
    {Msg::SheetNoSeparator,
     "the rows do not split by commas, semicolons or tabs into a question, 3 to 5 options and the answer",
     "แยกแถวด้วยจุลภาค อัฒภาค หรือแท็บเป็นคำถาม ตัวเลือก 3 ถึง 5 ตัว และคำตอบไม่ได้"},
    {Msg::SheetManySeparators,
     "the rows split alike by more than one of comma, semicolon and tab: save the sheet as CSV with commas",
     "แยกแถวได้เหมือนกันด้วยเครื่องหมายมากกว่าหนึ่งแบบ ให้บันทึกตารางเป็น CSV ที่คั่นด้วยจุลภาค"},
    {Msg::SheetOptionGap, "question {1}: an empty option before a filled one", "ข้อ {1}: มีตัวเลือกว่างอยู่ก่อนตัวเลือกที่มีข้อความ"},
    {Msg::SheetNoAnswer, "question {1} has no answer", "ข้อ {1} ไม่มีคำตอบ"},
    {Msg::SheetManyAnswers, "question {1}: \"{2}\" gives more than one right answer; the program takes one",
     "ข้อ {1}: \"{2}\" มีคำตอบที่ถูกมากกว่าหนึ่งตัว แต่โปรแกรมรับได้ตัวเดียว"},
    {Msg::SheetAmbiguousAnswer,
     "question {1}: the answer \"{2}\" could be option {3} or option {4} (the one of that text)",
     "ข้อ {1}: คำตอบ \"{2}\" อาจหมายถึงตัวเลือกที่ {3} หรือตัวเลือกที่ {4} (ที่มีข้อความนั้น)"},
    {Msg::SheetHeaderUnknown,
     "the first row is neither a question (its answer \"{1}\" names no option) nor a header row the tool knows",
     "แถวแรกไม่ใช่ข้อสอบ (คำตอบ \"{1}\" ไม่ตรงกับตัวเลือกใด) และไม่ใช่แถวหัวตารางที่เครื่องมือนี้รู้จัก"},
    {Msg::SheetNotMultipleChoice, "question {1} is of type \"{2}\", not multiple choice",
     "ข้อ {1} เป็นแบบ \"{2}\" ไม่ใช่แบบเลือกตอบ"},
    {Msg::XlsxBadZip, "not a readable zip file ({1})", "ไม่ใช่แฟ้ม zip ที่อ่านได้ ({1})"},
    {Msg::XlsxNotXlsx, "a zip file, but not an xlsx workbook: it has no {1}",
     "เป็นแฟ้ม zip แต่ไม่ใช่สมุดงาน xlsx เพราะไม่มี {1}"},
    {Msg::XlsxTooBig, "would expand to {1} bytes, more than the {2} this tool reads",
     "จะขยายเป็น {1} ไบต์ เกิน {2} ไบต์ที่เครื่องมือนี้อ่านได้"},
    {Msg::XlsxPastDeclared, "holds more than the {1} bytes its zip declares: refused",
     "มีข้อมูลมากกว่า {1} ไบต์ที่แฟ้ม zip แจ้งไว้ จึงไม่รับแฟ้มนี้"},
    {Msg::XlsxBadXml, "not the XML of a workbook ({1})", "ไม่ใช่ XML ของสมุดงาน ({1})"},
    {Msg::XlsxDoctype, "a DOCTYPE or entity declaration, which no workbook holds: refused",
     "มี DOCTYPE หรือการประกาศ entity ซึ่งสมุดงานไม่มี จึงไม่รับแฟ้มนี้"},
    {Msg::XlsxNoSheet, "the workbook has no sheet", "สมุดงานนี้ไม่มีแผ่นงาน"},
    {Msg::XlsxMerged, "merged cells: give each question, option and answer a cell of its own",
     "มีเซลล์ที่ผสานกัน ให้คำถาม ตัวเลือก และคำตอบแต่ละอย่างอยู่ในเซลล์ของตัวเอง"},
    {Msg::XlsxNoCachedValue, "a formula with no saved value: open the workbook and save it again",
     "เป็นสูตรที่ไม่มีค่าที่บันทึกไว้ ให้เปิดสมุดงานแล้วบันทึกใหม่"},
    {Msg::XlsxErrorValue, "a formula whose value is an error (\"{1}\")", "เป็นสูตรที่ได้ค่าผิดพลาด (\"{1}\")"},
    {Msg::XlsxNotInPage, "xlsx is not read in the page: save the sheet as CSV, or use khosop-tst import",
     "หน้าเว็บนี้อ่าน xlsx ไม่ได้ ให้บันทึกตารางเป็น CSV หรือใช้ khosop-tst import"},
    {Msg::PaperDuplicate, "question {1} again: line {2} is numbered {1} too", "ข้อ {1} ซ้ำ: บรรทัดที่ {2} ก็เป็นข้อ {1}"},
    {Msg::PaperTextAfterOptions,
     "question {1}: text after its options (a question begins with its number, an option with its letter and a dot)",
     "ข้อ {1}: มีข้อความหลังตัวเลือก (ข้อสอบต้องขึ้นต้นด้วยเลขข้อ ตัวเลือกขึ้นต้นด้วยอักษรและจุด)"},
    {Msg::PaperManyStars, "question {1}: more than one option marked with *",
     "ข้อ {1}: มีตัวเลือกที่ทำเครื่องหมาย * มากกว่าหนึ่งตัว"},
    {Msg::PaperKeyBadEntry, "the key: \"{1}\" is not a question number and an option letter",
     "เฉลย: \"{1}\" ไม่ใช่เลขข้อตามด้วยอักษรตัวเลือก"},
    {Msg::PaperKeyTwice, "the key gives question {1} twice", "เฉลยของข้อ {1} มีซ้ำ"},
    {Msg::PaperKeyUnknown, "the key names question {1}, which the paper does not have", "เฉลยมีข้อ {1} แต่ข้อสอบไม่มีข้อนี้"},
    {Msg::PaperKeyMissing, "the key has no answer for question {1}", "เฉลยไม่มีคำตอบของข้อ {1}"},
    {Msg::PaperKeyDisagrees, "question {1}: the key says {2} but the * marks {3}",
     "ข้อ {1}: เฉลยบอก {2} แต่เครื่องหมาย * อยู่ที่ {3}"},
    {Msg::PaperNoKey, "question {1} has no answer: neither a key section nor a * before an option gives one",
     "ข้อ {1} ไม่มีคำตอบ: ไม่มีทั้งเฉลยและเครื่องหมาย * หน้าตัวเลือก"},

    {Msg::PreviewWritten, "{1} and index.html written to {2}", "เขียนภาพ {1} ภาพและ index.html ลงใน {2} แล้ว"},
    {Msg::PictureNoun, "picture", "ภาพ"},
    {Msg::PreviewTitle, "{1}: how the program shows it", "{1}: ภาพที่โปรแกรมจะแสดง"},
    {Msg::PreviewKey, "key: \"{1}\", answer {2}", "เฉลย: \"{1}\" คือคำตอบที่ {2}"},
    {Msg::PreviewNoKey, "no answer can be right", "ไม่มีคำตอบใดถูก"},
    {Msg::PreviewClean, "nothing to report", "ไม่พบปัญหา"},
    {Msg::PreviewWholeFile, "The whole file", "ทั้งแฟ้ม"},
    {Msg::PreviewQuestion, "Question {1}", "ข้อ {1}"},
    {Msg::PreviewPage, "Page {1}", "หน้า {1}"},
    {Msg::PreviewNothing, "no question to show", "ไม่มีข้อสอบให้แสดง"},
    {Msg::PreviewNoPictures, "the program refuses this file: no pictures, only index.html written to {1}",
     "โปรแกรมจะไม่รับแฟ้มนี้ จึงไม่มีภาพ เขียนเฉพาะ index.html ลงใน {1}"},
    {Msg::PreviewBusy, "another preview is writing into this folder; nothing written (try again once it is done)",
     "มีการแสดงตัวอย่างอีกงานหนึ่งกำลังเขียนลงโฟลเดอร์นี้ จึงไม่ได้เขียนแฟ้ม (ลองใหม่เมื่องานนั้นเสร็จ)"},

    {Msg::UsageHead, "usage: khosop-tst COMMAND ARGUMENTS\n", "วิธีใช้: khosop-tst คำสั่ง แฟ้มและตัวเลือกของคำสั่ง\n"},
    {Msg::CheckArguments, "FILE...", "แฟ้ม..."},
    {Msg::CheckSummary,
     "report what the program will make of each test file,\n"
     "as FILE:LINE: error: ... or FILE:LINE: warning: ...,\n"
     "then one summary line per file",
     "ตรวจว่าโปรแกรมจะอ่านแฟ้มข้อสอบแต่ละแฟ้มอย่างไร แจ้งเป็น\n"
     "แฟ้ม:บรรทัด: ข้อผิดพลาด: ... หรือ แฟ้ม:บรรทัด: คำเตือน: ...\n"
     "แล้วสรุปแฟ้มละหนึ่งบรรทัด"},
    {Msg::EncodeArguments, "IN.txt OUT.TST [--force]", "IN.txt OUT.TST [--force]"},
    {Msg::EncodeSummary,
     "UTF-8 to the font's code with CR LF line ends, checked as\n"
     "check does (messages name IN.txt); a result with errors is\n"
     "not written unless --force",
     "แปลง UTF-8 เป็นรหัสอักษรของโปรแกรม ขึ้นบรรทัดด้วย CR LF\n"
     "แล้วตรวจแบบเดียวกับ check (ข้อความอ้างถึง IN.txt) ผลที่มี\n"
     "ข้อผิดพลาดจะไม่ถูกเขียน เว้นแต่ใส่ --force"},
    {Msg::DecodeArguments, "FILE.TST", "แฟ้ม.TST"},
    {Msg::DecodeSummary, "the font's code to UTF-8 on standard output",
     "แปลงรหัสอักษรของโปรแกรมเป็น UTF-8 ออกทางเอาต์พุตมาตรฐาน"},
    {Msg::AikenArguments, "IN.txt OUT.TST [--force]", "IN.txt OUT.TST [--force]"},
    {Msg::AikenSummary, "a test in the Aiken text format to the program's format",
     "แปลงข้อสอบรูปแบบ Aiken เป็นรูปแบบของโปรแกรม"},
    {Msg::ImportArguments, "IN OUT.TST [--from FORMAT] [--force]", "IN OUT.TST [--from รูปแบบ] [--force]"},
    {Msg::ImportSummary,
     "a spreadsheet (xlsx, csv), a Thai exam paper (text), an Aiken\n"
     "or GIFT test, a Moodle XML quiz or a QTI 2.1 package to the\n"
     "program's format, the format told from the content or by --from",
     "แปลงตาราง (xlsx, csv) กระดาษข้อสอบ (ข้อความ) Aiken GIFT\n"
     "Moodle XML หรือชุด QTI 2.1 เป็นรูปแบบของโปรแกรม\n"
     "บอกรูปแบบจากเนื้อหาหรือด้วย --from"},
    {Msg::PreviewArguments, "FILE.TST OUTDIR [--adapter vga|hercules] [--key]",
     "แฟ้ม.TST โฟลเดอร์ [--adapter vga|hercules] [--key]"},
    {Msg::PreviewSummary,
     "one PNG per question as the program shows it (with --key\n"
     "the right answer highlighted) and OUTDIR/index.html;\n"
     "for HELP.TXT one PNG per page as the help viewer shows it",
     "ภาพ PNG ข้อละหนึ่งภาพแบบที่โปรแกรมแสดง (--key วางแถบเลือก\n"
     "ไว้ที่คำตอบที่ถูก) และ index.html ในโฟลเดอร์นั้น สำหรับ\n"
     "HELP.TXT ได้ภาพหน้าละหนึ่งภาพแบบที่หน้าจอคำแนะนำแสดง"},
    {Msg::HelpArguments, "", ""},
    {Msg::HelpSummary, "this text", "ข้อความนี้"},
    {Msg::UsageFoot,
     "Exit status: 0 nothing to report, 1 warnings only, 2 errors (a file the program\n"
     "refuses, a question no answer can get right, a file that cannot be read or\n"
     "written, wrong arguments).  encode, aiken and import exit 0 once they have\n"
     "written a file without errors.  A file named HELP.TXT is checked as the help\n"
     "text: pages, not questions.  Messages are in Thai when the locale (LC_ALL,\n"
     "LC_MESSAGES or LANG) begins with \"th\".\n",
     "สถานะเมื่อจบ: 0 ไม่มีอะไรต้องแจ้ง, 1 มีเฉพาะคำเตือน, 2 มีข้อผิดพลาด (แฟ้มที่โปรแกรมไม่รับ\n"
     "ข้อที่ไม่มีคำตอบใดถูกได้ แฟ้มที่อ่านหรือเขียนไม่ได้ หรือสั่งงานผิด)  encode aiken และ import\n"
     "จบด้วย 0 เมื่อเขียนแฟ้มได้โดยไม่มีข้อผิดพลาด  แฟ้มชื่อ HELP.TXT ตรวจเป็นคำแนะนำ (หน้า\n"
     "ไม่ใช่ข้อสอบ)  ข้อความเป็นภาษาไทยเมื่อค่าภาษาของระบบ (LC_ALL, LC_MESSAGES หรือ LANG)\n"
     "ขึ้นต้นด้วย \"th\"\n"},
    {Msg::UnknownCommand, "unknown command \"{1}\"", "ไม่รู้จักคำสั่ง \"{1}\""},
    {Msg::BadArguments, "wrong arguments for {1}", "แฟ้มหรือตัวเลือกของคำสั่ง {1} ไม่ถูกต้อง"},

    {Msg::RecordEmpty, "the file is empty", "แฟ้มว่างเปล่า"},
    {Msg::RecordNotRecord, "not a class record: its first column is not \"format\"",
     "ไม่ใช่แฟ้มบันทึกผลการสอบ: คอลัมน์แรกไม่ใช่ \"format\""},
    {Msg::RecordTornQuote, "torn: it ends inside a quoted field (the file was cut short)",
     "แฟ้มขาด: จบกลางช่องข้อมูลที่อยู่ในเครื่องหมายคำพูด (แฟ้มถูกตัดก่อนจบ)"},
    {Msg::RecordBadQuote, "line {1}: a quote inside a field or after its closing quote: not CSV as records are written",
     "บรรทัดที่ {1}: มีเครื่องหมายคำพูดอยู่กลางช่องข้อมูลหรือหลังเครื่องหมายปิด ไม่ใช่ CSV แบบที่แฟ้มบันทึกผลเขียน"},
    {Msg::RecordNoData, "torn: it has the header and no data row", "แฟ้มขาด: มีแต่แถวหัวตาราง ไม่มีแถวข้อมูล"},
    {Msg::RecordExtraRows, "it has more than one data row: a record holds one attempt",
     "มีแถวข้อมูลมากกว่าหนึ่งแถว แต่แฟ้มบันทึกผลหนึ่งแฟ้มเก็บการสอบครั้งเดียว"},
    {Msg::RecordTorn, "torn: its data row has no line end (the file was cut short)",
     "แฟ้มขาด: แถวข้อมูลไม่มีการขึ้นบรรทัดใหม่ปิดท้าย (แฟ้มถูกตัดก่อนจบ)"},
    {Msg::RecordOtherFormat, "it is of format \"{1}\"; this tool reads khosop-attempt/1",
     "เป็นรูปแบบ \"{1}\" แต่เครื่องมือนี้อ่านได้เฉพาะ khosop-attempt/1"},
    {Msg::RecordColumnMissing, "column \"{1}\" is missing", "ไม่มีคอลัมน์ \"{1}\""},
    {Msg::RecordColumnPlace, "column {1} is \"{2}\" where \"{3}\" belongs",
     "คอลัมน์ที่ {1} เป็น \"{2}\" แต่ตรงนี้ต้องเป็น \"{3}\""},
    {Msg::RecordBadValue, "{1} is \"{2}\": {3}", "{1} มีค่า \"{2}\": {3}"},
    {Msg::ExpectRange, "not a number from {1} to {2}", "ไม่ใช่ตัวเลขตั้งแต่ {1} ถึง {2}"},
    {Msg::ExpectHex, "not 64 lower-case hexadecimal digits", "ไม่ใช่เลขฐานสิบหกตัวพิมพ์เล็ก 64 หลัก"},
    {Msg::ExpectTime, "not a time such as 2024-03-05T09:05:07+07:00", "ไม่ใช่เวลาในรูปแบบเช่น 2024-03-05T09:05:07+07:00"},
    {Msg::ExpectWhole, "not a whole number of seconds", "ไม่ใช่จำนวนวินาทีเต็ม"},
    {Msg::ExpectTenths, "not seconds with one decimal, such as 12.5", "ไม่ใช่จำนวนวินาทีที่มีทศนิยมหนึ่งตำแหน่ง เช่น 12.5"},
    {Msg::RecordColumnCounts, "it has {1} a, {2} k and {3} s columns, but questions is {4}",
     "มีคอลัมน์ a {1} คอลัมน์ k {2} คอลัมน์ และ s {3} คอลัมน์ แต่ questions คือ {4}"},
    {Msg::RecordFieldCount, "its data row has {1} fields, its header {2}", "แถวข้อมูลมี {1} ช่อง แต่แถวหัวตารางมี {2} ช่อง"},
    {Msg::RecordNotUtf8, "{1} is not UTF-8 (byte 0x{2} at byte {3})", "{1} ไม่ใช่ UTF-8 (ไบต์ 0x{2} ที่ไบต์ที่ {3})"},
    {Msg::RecordRightMismatch, "right is {1}, but its answers and keys give {2}",
     "right คือ {1} แต่คำตอบและเฉลยในแฟ้มให้ {2}"},
    {Msg::RecordPercentMismatch, "percent is {1}, but {2} right of {3} is {4} percent",
     "percent คือ {1} แต่ตอบถูก {2} จาก {3} ข้อคิดเป็นร้อยละ {4}"},
    {Msg::RecordGradeMismatch, "grade is {1}, but {2} percent is grade {3}", "grade คือ {1} แต่ร้อยละ {2} อยู่ในระดับ {3}"},
    {Msg::RecordLeftOut, "left out: {1}", "ไม่นำมานับ: {1}"},
    {Msg::RecordQuestionsVsTest, "it has {1} questions, but {2} has {3}", "แฟ้มนี้มี {1} ข้อ แต่ {2} มี {3} ข้อ"},
    {Msg::RecordOtherKeys,
     "its questions or keys differ from those of the other records of {1} with the same test_sha256",
     "จำนวนข้อหรือเฉลยต่างจากแฟ้มบันทึกผลอื่นของ {1} ที่มี test_sha256 เดียวกัน"},
    {Msg::RecordKeysVsTest, "its key of question {1} is {2}, but {3} gives {4}",
     "เฉลยข้อ {1} ในแฟ้มนี้คือ {2} แต่ {3} ให้เฉลยเป็น {4}"},
    {Msg::RecordDuplicate, "the same attempt as {1}: counted once", "เป็นการสอบครั้งเดียวกับ {1} จึงนับครั้งเดียว"},
    {Msg::FolderAgain, "a folder already read (a link leads back to it): not read again",
     "เป็นโฟลเดอร์ที่อ่านไปแล้ว (มีลิงก์วนกลับมา) จึงไม่อ่านซ้ำ"},
    {Msg::ResultsTestRefused, "the program refuses this test file: it cannot give the questions",
     "โปรแกรมไม่รับแฟ้มข้อสอบนี้ จึงใช้เป็นข้อสอบของรายงานไม่ได้"},
    {Msg::ResultsNoPictures, "the questions cannot be drawn: {1}", "วาดภาพข้อสอบไม่ได้: {1}"},
    {Msg::ResultsSpool, "no room for the combined table", "ไม่มีที่พอสำหรับตารางรวม"},
    {Msg::ResultsVersions,
     "the records of {1} are of {2} different versions of the test file (the test was changed between sittings): "
     "each is reported on its own",
     "แฟ้มบันทึกผลของ {1} มาจากแฟ้มข้อสอบ {2} ฉบับที่ต่างกัน (มีการแก้ข้อสอบระหว่างการสอบแต่ละครั้ง) "
     "จึงรายงานแยกกันทีละฉบับ"},
    {Msg::ResultsTestUnmatched, "its SHA-256 {1} is the test_sha256 of no record read",
     "ค่า SHA-256 ของแฟ้มนี้ {1} ไม่ตรงกับ test_sha256 ของแฟ้มบันทึกผลใดเลย"},
    {Msg::ResultsNoRecords, "no class records found", "ไม่พบแฟ้มบันทึกผลการสอบ"},
    {Msg::ResultsArguments, "[--test FILE.TST]... [--csv OUT] [--html OUT] PATH...",
     "[--test แฟ้ม.TST]... [--csv OUT] [--html OUT] แฟ้มหรือโฟลเดอร์..."},
    {Msg::ResultsSummary,
     "the teacher's report over class records (files and\n"
     "folders of them): scores, class figures, and each\n"
     "question's facility, D, r, option shares and flags;\n"
     "--test gives the questions' texts and pictures,\n"
     "--csv every attempt and OUT-items one row a question,\n"
     "--html one self-contained page",
     "รายงานผลการสอบจากแฟ้มบันทึกผล: คะแนน ค่าสถิติของชั้นเรียน\n"
     "และค่าความยาก D r สัดส่วนการเลือกตัวเลือก และข้อสังเกต\n"
     "ของแต่ละข้อ  --test ให้ข้อความและภาพของข้อสอบ\n"
     "--csv ตารางการสอบทุกครั้ง และ OUT-items ข้อละหนึ่งแถว\n"
     "--html หน้าเว็บหน้าเดียวที่มีทุกอย่างในตัว"},
    {Msg::FlagEasy, "easy", "ง่ายมาก"},
    {Msg::FlagHard, "hard", "ยากมาก"},
    {Msg::FlagWeak, "weak", "จำแนกได้น้อย"},
    {Msg::FlagNegative, "negative", "จำแนกกลับทาง"},
    {Msg::FlagKey, "key", "ตรวจเฉลย"},
    {Msg::FlagIdle, "idle", "ตัวเลือกไม่มีคนเลือก"},
    {Msg::FlagBlank, "blank", "เว้นว่างมาก"},
    {Msg::AdviceKey, "more of the upper group chose {1} ({2}) than the key {3} ({4}): check the key",
     "กลุ่มเก่งเลือก {1} ({2}) มากกว่าเฉลย {3} ({4}): ตรวจว่าเฉลยถูกหรือไม่"},
    {Msg::AdviceNegative,
     "weaker learners did better on it than stronger ones (r {1}): check the key, then the wording",
     "ผู้สอบกลุ่มอ่อนทำข้อนี้ได้ดีกว่ากลุ่มเก่ง (r {1}): ตรวจเฉลยก่อน แล้วตรวจถ้อยคำ"},
    {Msg::AdviceWeak,
     "it tells strong learners from weak ones little (r {1}): look for a second right answer, an unclear wording or "
     "a clue",
     "ข้อนี้แยกผู้เก่งกับผู้อ่อนได้น้อย (r {1}): ดูว่ามีคำตอบถูกสองตัว ถ้อยคำกำกวม หรือมีคำใบ้หรือไม่"},
    {Msg::AdviceHard, "only {1} got it right: check the key and the wording, and whether it was taught",
     "ตอบถูกเพียง {1}: ตรวจเฉลยและถ้อยคำ และดูว่าได้สอนเรื่องนี้แล้วหรือยัง"},
    {Msg::AdviceBlank, "{1} left it blank: it may be unclear, too long, or not taught",
     "เว้นว่าง {1}: ข้อนี้อาจไม่ชัดเจน ยาวเกินไป หรือยังไม่ได้สอน"},
    {Msg::AdviceIdle, "nobody chose option {1}: put in its place a wrong answer that a learner might believe",
     "ไม่มีใครเลือกตัวเลือก {1}: ให้เปลี่ยนเป็นตัวลวงที่ผู้สอบอาจเชื่อว่าถูก"},
    {Msg::AdviceEasy,
     "{1} got it right: it tells learners apart little; keep it as a warm-up or make its wrong "
     "answers more believable",
     "ตอบถูก {1}: ข้อนี้แยกผู้สอบได้น้อย ใช้เป็นข้ออุ่นเครื่อง หรือปรับตัวลวงให้น่าเชื่อขึ้น"},
    {Msg::NoteOneAttempt,
     "one attempt only: r, KR-20 and SEM need scores that vary and are left empty, and D compares the attempt with "
     "itself",
     "มีการสอบเพียงครั้งเดียว: r, KR-20 และ SEM ต้องใช้คะแนนที่แตกต่างกัน จึงเว้นว่างไว้ และ D เทียบการสอบครั้งนี้กับตัวเอง"},
    {Msg::NoteSameScores, "every attempt has the same score: KR-20 and SEM, and r where it needs it, are left empty",
     "ทุกคนได้คะแนนเท่ากัน: KR-20 และ SEM รวมทั้ง r ที่ต้องใช้ความแตกต่างของคะแนน จึงเว้นว่างไว้"},
    {Msg::NoteOneQuestion, "one question: KR-20 and SEM need two or more and are left empty",
     "มีข้อสอบเพียงข้อเดียว: KR-20 และ SEM ต้องมีอย่างน้อยสองข้อ จึงเว้นว่างไว้"},
    {Msg::NoteSmallGroups, "the upper and lower groups hold {1} each: D and the groups' shares rest on few learners",
     "กลุ่มเก่งและกลุ่มอ่อนมีกลุ่มละ {1} คน: D และสัดส่วนในแต่ละกลุ่มจึงอาศัยผู้สอบเพียงไม่กี่คน"},
    {Msg::ReportGroup, "{1}, {2}; test_sha256 {3}", "การสอบ {1} ครั้ง ข้อสอบ {2} ข้อ; test_sha256 {3}"},
    {Msg::ReportQuestionsFrom, "questions from {1}", "ข้อสอบจาก {1}"},
    {Msg::ReportNote, "note: {1}", "หมายเหตุ: {1}"},
    {Msg::ReportLearners, "Learners, by score", "ผู้สอบ เรียงตามคะแนน"},
    {Msg::ColumnScore, "score", "คะแนน"},
    {Msg::ColumnPercent, "percent", "ร้อยละ"},
    {Msg::ColumnGrade, "grade", "ระดับ"},
    {Msg::ColumnTime, "time", "เวลา"},
    {Msg::ColumnStation, "station", "เครื่อง"},
    {Msg::ColumnName, "name", "ชื่อ"},
    {Msg::ReportClass, "The class", "ภาพรวมของชั้นเรียน"},
    {Msg::ReportScores, "attempts {1}   mean {2}   median {3}   σ {4}   min {5}   max {6}",
     "จำนวนครั้ง {1}   ค่าเฉลี่ย {2}   มัธยฐาน {3}   ส่วนเบี่ยงเบนมาตรฐาน σ {4}   ต่ำสุด {5}   สูงสุด {6}"},
    {Msg::ReportReliability, "KR-20 {1}   SEM {2}", "ความเชื่อมั่น KR-20 {1}   ความคลาดเคลื่อนมาตรฐานของการวัด SEM {2}"},
    {Msg::ReportGrades, "grades   1: {1}   2: {2}   3: {3}   4: {4}   5: {5}",
     "ระดับผลการสอบ   1: {1}   2: {2}   3: {3}   4: {4}   5: {5}"},
    {Msg::ReportGroupSize, "upper and lower groups: {1} each", "กลุ่มเก่งและกลุ่มอ่อน: กลุ่มละ {1} คน"},
    {Msg::ReportQuestions, "Questions", "ข้อสอบรายข้อ"},
    {Msg::ColumnQuestion, "q", "ข้อ"},
    {Msg::ColumnKey, "key", "เฉลย"},
    {Msg::ColumnKeyShare, "key share", "เลือกเฉลย"},
    {Msg::ColumnWrong, "most chosen wrong", "ตัวลวงที่เลือกมากสุด"},
    {Msg::ColumnFlags, "flags", "ข้อสังเกต"},
    {Msg::ReportFlagged, "Questions to look at", "ข้อที่ควรตรวจ"},
    {Msg::ReportNoFlags, "no question is flagged", "ไม่มีข้อที่ต้องตรวจ"},
    {Msg::ReportFiles, "{1} read: {2} in {3}; {4} counted once; {5} left out",
     "อ่านแฟ้ม {1} แฟ้ม: การสอบ {2} ครั้งใน {3} กลุ่ม; แฟ้มซ้ำ {4} แฟ้มนับครั้งเดียว; ไม่นำมานับ {5} แฟ้ม"},
    {Msg::PageTitle, "Class report", "รายงานผลการสอบ"},
    {Msg::PageProblems, "{1} files left out or not read", "แฟ้มที่ไม่ได้นำมานับหรืออ่านไม่ได้ {1} แฟ้ม"},
    {Msg::PageHistogram, "Scores", "การกระจายของคะแนน"},
    {Msg::PageMap, "Map of the questions", "แผนภาพข้อสอบ"},
    {Msg::PageMapNote,
     "Each question by its facility p (across) and its r (up); red ones are flagged. The dashed lines are where the "
     "flags begin: p 0.20 and 0.90, r 0 and 0.20.",
     "ข้อสอบแต่ละข้อวางตามค่าความยาก p (แนวนอน) และค่า r (แนวตั้ง) จุดสีแดงคือข้อที่มีข้อสังเกต "
     "เส้นประคือเกณฑ์ของข้อสังเกต: p 0.20 และ 0.90, r 0 และ 0.20"},
    {Msg::PageMapUndefined, "not on the map (r is empty): {1}", "ไม่อยู่ในแผนภาพ (ไม่มีค่า r): {1}"},
    {Msg::PageOverall, "all", "ทุกคน"},
    {Msg::PageUpper, "upper group", "กลุ่มเก่ง"},
    {Msg::PageLower, "lower group", "กลุ่มอ่อน"},
    {Msg::PageBlank, "blank", "ไม่ตอบ"},
    {Msg::PageKeyMark, "(key)", "(เฉลย)"},
    {Msg::PageAttempts, "attempts", "จำนวนครั้งที่สอบ"},
    {Msg::PageMean, "mean", "ค่าเฉลี่ย"},
    {Msg::PageMedian, "median", "มัธยฐาน"},
    {Msg::PageSigma, "standard deviation σ", "ส่วนเบี่ยงเบนมาตรฐาน σ"},
    {Msg::PageMin, "lowest", "ต่ำสุด"},
    {Msg::PageMax, "highest", "สูงสุด"},
    {Msg::PageGrade, "grade {1}", "ระดับ {1}"},
    {Msg::PageGroupSize, "upper and lower groups, each", "จำนวนคนในกลุ่มเก่งและกลุ่มอ่อน กลุ่มละ"},
    {Msg::AttemptNoun, "attempt", "ครั้ง"},
    {Msg::FileNoun, "file", "แฟ้ม"},
    {Msg::GroupNoun, "group", "กลุ่ม"},
    {Msg::DuplicateNoun, "duplicate", "แฟ้ม"},
    {Msg::AdviceIdleMany, "nobody chose options {1}: put in their place wrong answers that a learner might believe",
     "ไม่มีใครเลือกตัวเลือก {1}: ให้เปลี่ยนเป็นตัวลวงที่ผู้สอบอาจเชื่อว่าถูก"},
    {Msg::RecordExtraColumn, "column {1}, \"{2}\", is not a column of a record",
     "คอลัมน์ที่ {1} \"{2}\" ไม่ใช่คอลัมน์ของแฟ้มบันทึกผล"},
    {Msg::ExportArguments, "FILE.TST --to FORMAT OUT", "FILE.TST --to FORMAT OUT"},
    {Msg::ExportSummary,
     "a test file as GIFT, Moodle XML, a QTI 2.1 package or CSV\n(FORMAT: gift, moodle-xml, qti, csv)",
     "เขียนแฟ้มข้อสอบเป็น GIFT, Moodle XML, ชุด QTI 2.1 หรือ CSV\n(FORMAT: gift, moodle-xml, qti, csv)"},
    {Msg::ImportSkipped,
     "a question of another kind ({1}): skipped; the program takes multiple-choice questions with one right answer",
     "ข้อสอบชนิดอื่น ({1}) จึงข้ามไป: โปรแกรมรับเฉพาะข้อปรนัยที่มีคำตอบถูกเพียงข้อเดียว"},
    {Msg::ImportFeedbackIgnored, "question {1}: its feedback is left out; the program shows none",
     "ข้อ {1}: ไม่ได้นำคำแนะนำมาด้วย เพราะโปรแกรมไม่แสดงคำแนะนำ"},
    {Msg::ImportPartialIgnored, "question {1}: partial credit is left out; only the right answer scores",
     "ข้อ {1}: ไม่ได้นำคะแนนบางส่วนมาด้วย มีเพียงคำตอบที่ถูกที่ได้คะแนน"},
    {Msg::ImportNoChoiceQuestion, "no multiple-choice question with one right answer found",
     "ไม่พบข้อปรนัยที่มีคำตอบถูกเพียงข้อเดียว"},
    {Msg::KindEssay, "essay", "อัตนัย"},
    {Msg::KindNumerical, "numerical", "ตอบเป็นตัวเลข"},
    {Msg::KindTrueFalse, "true-false", "ถูกหรือผิด"},
    {Msg::KindMatching, "matching", "จับคู่"},
    {Msg::KindShortAnswer, "short answer", "เติมคำตอบสั้น"},
    {Msg::KindSeveralRight, "several right answers", "มีคำตอบถูกหลายข้อ"},
    {Msg::KindDescription, "text without answers", "ข้อความที่ไม่มีคำตอบ"},
    {Msg::KindOther, "type \"{1}\"", "ชนิด \"{1}\""},
    {Msg::GiftBadMarkers, "\"{1}\": the markers can be A, a, 1 or \xE0\xB8\x81",
     "\"{1}\": อักษรกำกับตัวเลือกต้องเป็น A, a, 1 หรือ ก"},
    {Msg::GiftUnclosedTitle, "the title \"::\" is not closed by another \"::\"", "ชื่อข้อที่ขึ้นต้นด้วย \"::\" ไม่มี \"::\" ปิด"},
    {Msg::GiftUnclosed, "the answers \"{\" are not closed by \"}\" before the empty line",
     "วงเล็บคำตอบ \"{\" ไม่มี \"}\" ปิดก่อนบรรทัดว่าง"},
    {Msg::XmlBad, "not well-formed XML: {1}", "ไม่ใช่ XML ที่ถูกต้อง: {1}"},
    {Msg::XmlDoctype,
     "a DOCTYPE that declares entities or names an outside DTD is refused; nothing was fetched or expanded",
     "ไม่รับ DOCTYPE ที่ประกาศ entity หรืออ้างถึง DTD ภายนอก จึงไม่ได้ดึงหรือขยายสิ่งใด"},
    {Msg::XmlNotRoot, "the document is <{1}>, not <{2}>", "เอกสารนี้เป็น <{1}> ไม่ใช่ <{2}>"},
    {Msg::PlaceQuestion, "question {1} \"{2}\"", "ข้อ {1} \"{2}\""},
    {Msg::MoodleNoRight, "question {1}: no answer has fraction 100", "ข้อ {1}: ไม่มีคำตอบใดที่ได้ fraction 100"},
    {Msg::ZipBad, "not a zip package: {1}", "ไม่ใช่แฟ้ม zip: {1}"},
    {Msg::ZipNoEntry, "the package has no \"{1}\"", "ในชุดนี้ไม่มี \"{1}\""},
    {Msg::QtiNoItems, "the manifest names no item", "manifest ไม่ได้ระบุข้อสอบใดเลย"},
    {Msg::QtiNotChoice, "an item without a choiceInteraction of one choice",
     "ข้อที่ไม่มี choiceInteraction แบบเลือกได้ข้อเดียว"},
    {Msg::QtiNoRight, "question {1}: its correct response names no choice", "ข้อ {1}: correct response ไม่ตรงกับตัวเลือกใด"},
    {Msg::ExportRefused, "the program finds no question in this file", "โปรแกรมไม่พบข้อสอบในแฟ้มนี้"},
    {Msg::ExportNoKey, "question {1}: its key names none of its options", "ข้อ {1}: เฉลยไม่ตรงกับตัวเลือกใดของข้อนี้"},
    {Msg::ExportNotExact, "question {1}: an import lays it out anew, so its lines will not come back as they are",
     "ข้อ {1}: เมื่อนำเข้าอีกครั้งจะจัดบรรทัดใหม่ บรรทัดจึงจะไม่เหมือนเดิม"},
    {Msg::ExportTestErrors, "the test has errors (see check); nothing written",
     "แฟ้มข้อสอบมีข้อผิดพลาด (ดูด้วย check) จึงไม่ได้เขียนแฟ้ม"},
    {Msg::ExportWritten, "{1} written to {2}", "เขียน {1} ลงแฟ้ม {2} แล้ว"},
    {Msg::ExportNoQti, "this build of the tool has no XML and zip support", "เครื่องมือรุ่นนี้ไม่รองรับ XML และ zip"},
};

// Every message has its row, in the order of the enumeration, so a message's
// row is found by its number.
constexpr bool everyMessageHasItsRow() {
    // The lengths have to be compared as well as the rows. The loop below walks over the rows that
    // exist, so if the last message had no row, every row present would still be in its place and
    // the loop would find nothing amiss. Count must therefore equal the number of rows, which also
    // means that it is no message itself and has no row of its own.
    if (std::size(texts) != static_cast<std::size_t>(Msg::Count)) return false;
    // Row i must carry the message whose number is i. With Error at 0 and Warning at 1, exchanging
    // the two rows fails at once: at i = 0 the row says Warning, which is number 1. A row left out
    // in the middle fails too, at the place of the gap, because each row after it stands one too
    // early.
    for (std::size_t i = 0; i < std::size(texts); ++i)
        if (texts[i].msg != static_cast<Msg>(i)) return false;
    // Duplicates need no test of their own. A message given twice would stand at two positions,
    // and as it has one number, at least one of the two comparisons must have failed before this
    // point. Equal length and matching numbers together leave exactly one row for each number from
    // 0 up to Count.
    return true;
}
// Stops the build when table and enumeration drift apart. Without it the program would still run,
// but print a neighbour's text: were the row of FileUnreadable (number 2) missing, the next row
// would move up and an unreadable file would be reported as "cannot be written". To add a message,
// put the enumerator into Msg and the row into texts at the same position, in one change.
static_assert(everyMessageHasItsRow(), "every Msg needs its row in texts, in the order of the enumeration");

// Finds the row by indexing, with no search, which is right only because of the assertion above.
// The reference it returns points into the constant table, so it stays valid for the whole run and
// the caller neither owns nor frees anything.
const Text& textOf(Msg msg) {
    // The cast makes the number unsigned, so a single upper bound is enough in the next line: a
    // negative value would turn into a very large one and fail that test too.
    const auto i = static_cast<std::size_t>(msg);
    // A number beyond the table falls back to row 0, the plain word "error", instead of reading
    // past the end. Msg::Count is such a number, since it equals the number of rows. The fallback
    // means that say always has some text to return and needs no failure result, but also that a
    // wrong number shows up only as an odd "error" in the output.
    return i < std::size(texts) ? texts[i] : texts[0];
}

}  // namespace

// Decides from the three values alone and does not touch the environment, so equal arguments give
// equal results. The parameters stand in the order in which POSIX lets the variables override each
// other, and a null pointer means that a variable is not set. With lcAll "en_US.UTF-8" and lang
// "th_TH.UTF-8" the answer is English, because lang is never looked at; with lcAll empty and
// lcMessages "th_TH" it is Thai.
Language languageOf(const char* lcAll, const char* lcMessages, const char* lang) {
    // The first value that is set and not empty settles the matter, whatever it says: "C" or
    // "de_DE" in lcAll gives English at once and does not pass the question on to the next
    // variable. The null test must come before the value is read. Looking at v[1] needs no length
    // test, since it happens only when v[0] is 't' and the string then has at least its terminator
    // there. Case matters and only two letters are compared, so "TH" is English, while anything
    // that begins with "th" is Thai.
    for (const char* v : {lcAll, lcMessages, lang})
        if (v != nullptr && *v != '\0') return (v[0] == 't' && v[1] == 'h') ? Language::Thai : Language::English;
    // Reached only when all three are unset or empty. A value that names some other language has
    // already returned English inside the loop.
    return Language::English;
}

// Reads the environment anew at each call and keeps no copy, so a variable changed during the run
// is seen by the next call. The functions that build text do not call this; the language they use
// is the one they are given. A caller that wants one language throughout its output should ask
// once and pass the result along.
Language environmentLanguage() {
    // The three arguments have the same type, so a mixed-up order would compile and silently
    // change which variable wins. getenv gives a null pointer for a variable that is not set,
    // which languageOf skips. The strings belong to the environment: they are read during this
    // call, not stored and not freed.
    return languageOf(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

namespace {

// Builds the text in one pass from left to right. A template, because the two forms of say bring
// different containers; it relies on nothing but size() and begin(), as an initializer_list has no
// subscript. What an argument puts in is never scanned again, so a file name or an answer that
// happens to contain "{2}" comes out exactly as it is. The result owns its characters, so the
// arguments need to live only until the call returns.
template <class Args>
std::string fill(Language language, Msg msg, const Args& args) {
    // No check is needed here for an unknown number: textOf hands back a row in every case.
    const Text& t = textOf(msg);
    // Anything other than Thai takes the English text, so a further Language value would read as
    // English until it is given a column and a case here. The view measures the literal up to its
    // terminator, hence both pointers of a row must be non-null, even where a text is meant to
    // show nothing.
    std::string_view format = language == Language::Thai ? t.thai : t.english;
    // Starts empty and only ever grows at its end, so the output keeps the order of the format
    // whatever order the numbers of the places come in.
    std::string out;
    // Going byte by byte does no harm to the Thai texts. In UTF-8 every byte of a character
    // outside ASCII is 0x80 or higher, so none of them can be mistaken for a brace or a digit, and
    // as the bytes are copied in their order each character arrives whole. The index is also moved
    // inside the body, when a place has been filled.
    for (std::size_t i = 0; i < format.size(); ++i) {
        // A place is exactly three bytes: an opening brace, one digit from 1 to 9, a closing
        // brace. The bound is tested before the two bytes ahead are read, and written as i + 2
        // because size() - 2 would wrap round for a text shorter than two bytes. In "{1}", three
        // bytes long, 0 + 2 < 3 holds and the place is found. Other braces are ordinary text: the
        // "{" in the GiftUnclosed message is followed by a quote and a blank, and "{0}" or "{10}"
        // would be printed as written.
        if (format[i] == '{' && i + 2 < format.size() && format[i + 2] == '}' && format[i + 1] >= '1' &&
            format[i + 1] <= '9') {
            // Places count from 1, arguments from 0. The digits are consecutive in every C++
            // character set, so '4' - '1' is 3, the fourth argument. The test above has kept the
            // digit within 1 to 9, so the index is from 0 to 8 and a tenth argument can never be
            // reached.
            auto n = static_cast<std::size_t>(format[i + 1] - '1');
            // A place whose argument was not given vanishes without a trace: the format "{1}, {2}"
            // with the single argument "2 errors" gives "2 errors, ". Arguments that no place
            // names are ignored in the same way. The comparison has to come before the iterator is
            // moved, since stepping past the end of the list is undefined. The offset is cast to
            // the signed type that iterators add.
            if (n < args.size()) out += *(args.begin() + static_cast<std::ptrdiff_t>(n));
            // Together with the loop's own increment this passes all three bytes of the place.
            // Without it the digit and the closing brace would be copied too, and "{1}, {2}" would
            // begin "3 errors1}, ". The step is taken even when no argument was there to insert.
            i += 2;
        } else {
            // Line breaks, quotes and lone braces pass through unchanged. There is no escape for a
            // place, so a text cannot show "{1}" literally by writing it in the table; it can be
            // passed in as an argument, which is inserted without being read for places.
            out += format[i];
        }
    }
    // Nothing is trimmed and no line end is added. The hint rows rely on this: they begin with a
    // blank so that they can follow another message directly. The head and foot of the usage text
    // bring their own closing line breaks, while the ordinary messages leave theirs to the caller.
    return out;
}

}  // namespace

// The form for arguments written out in braces at the call. They are views, so literals and
// strings are taken without a copy, and because the result is a string of its own, temporaries in
// the braces may end with the calling statement. For example, ReportGroupSize with {"12"} gives
// "upper and lower groups: 12 each" in English and "กลุ่มเก่งและกลุ่มอ่อน: กลุ่มละ 12 คน" in Thai.
std::string say(Language language, Msg msg, std::initializer_list<std::string_view> args) {
    // The list is handed on by reference; its elements live at least until the full call
    // expression ends, which covers all the work done in fill.
    return fill(language, msg, args);
}

// The form for arguments collected beforehand, when their number or content is known only at run
// time. Braces at a call still select the other form, since C++ prefers an initializer_list
// parameter for them. Both end in the same template, so equal arguments give equal text, and a
// change to how places are filled belongs there, not in either of these.
std::string say(Language language, Msg msg, const std::vector<std::string>& args) { return fill(language, msg, args); }

// Makes the argument for texts that state an amount, in the shape each language's rows expect. For
// 3 and LineNoun it gives "3 lines" in English and "3" in Thai. Put into the Ignored message, the
// first reads "(3 lines)" and the second "(อีก 3 บรรทัด)", as the Thai row already has the
// counting word beside the place.
std::string countOf(Language language, long n, Msg noun) {
    // Returns before the noun is looked up, so in Thai the noun argument has no effect. Adding it
    // here would print the counting word twice in the rows that have it in their text. A new Thai
    // row that takes a count must therefore write its own counting word.
    if (language == Language::Thai) return std::to_string(n);
    // Fetched through the same path as any message, so the noun has to be a row in the singular
    // and without places: no arguments are given, and a place in it would simply be dropped.
    std::string word = say(language, noun);
    // The plural is made by adding "s" for everything but exactly 1, so 0 gives "0 lines" and 1
    // gives "1 line". This limits which nouns can be used: "question", "help page" and "option
    // line" work, while a word such as "entry" would come out as "entrys". The parentheses are
    // needed, because + binds more tightly than == and the conditional. The number is written as
    // bare digits, without separators between thousands.
    return std::to_string(n) + ' ' + word + (n == 1 ? "" : "s");
}

}  // namespace tst
