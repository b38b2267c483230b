// The texts of khosop-tst in English and in Thai.  Thai is chosen by the
// locale, so a teacher who works in Thai reads the tool's reports in Thai.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tst {

enum class Language : uint8_t { English, Thai };

// The locale as POSIX picks it (LC_ALL, then LC_MESSAGES, then LANG, the
// first that is set and not empty); Thai when it begins with "th".
Language languageOf(const char* lcAll, const char* lcMessages, const char* lang);
Language environmentLanguage();

enum class Msg : uint16_t {
    Error,
    Warning,
    // files
    FileUnreadable,
    FileUnwritable,
    DirectoryUnwritable,
    IsDirectory,
    NotRegularFile,
    TooLarge,
    ReadOnly,
    SameAsInput,
    OutOfMemory,
    // the file as a whole
    EmptyFile,
    FirstLineEmpty,
    RecordStartsEmpty,
    HintTrailingBlank,
    HintRecordShape,
    Ignored,
    CtrlZ,
    // long lines and what they shift
    LongLine,
    Line120,
    TheRest,
    TheEmptyLine,
    ShiftText,
    ShiftTextOneLine,
    ShiftTextSameLine,
    ShiftTextToEnd,
    ShiftKey,
    ShiftKeyEnd,
    ShiftNext,
    ShiftRefuse,
    ShiftIgnored,
    BareCr,
    BareCrMany,
    // bytes
    TabOne,
    TabMany,
    ControlOne,
    ControlMany,
    NoGlyphOne,
    NoGlyphMany,
    // the screen
    QuestionNoun,
    PageNoun,
    HelpPageNoun,
    LineNoun,
    ByteNoun,
    OptionNoun,
    OptionLineNoun,
    TooWide,
    // questions
    ShortRecord,
    KeyEmpty,
    KeyBlank,
    KeyUnknown,
    KeyExtra,
    KeyPastOptions,
    KeyPastNoOptions,
    NoOptions,
    FewOptions,
    ManyOptions,
    MixedMarkers,
    MarkerOrder,
    LooksLikeOptionBlank,
    LooksLikeOptionParen,
    // summary
    SumQuestions,
    SumPages,
    SumOptionsEach,
    SumOptionsList,
    SumRefused,
    SumCounts,
    SumWritten,
    // encode
    EncodeNoCode,
    EncodeBadUtf8,
    DecodeUnknown,
    // aiken
    AikenNoQuestion,
    AikenBlankInside,
    AikenNoText,
    AikenExpectOption,
    AikenLabelOrder,
    AikenMixedLabels,
    AikenTooManyOptions,
    AikenFewOptions,
    AikenNoAnswer,
    AikenBadAnswer,
    AikenTooLong,
    AikenTooManyQuestions,
    AikenTextAfterAnswer,
    NothingWritten,
    // preview
    PreviewWritten,
    PictureNoun,
    PreviewTitle,
    PreviewKey,
    PreviewNoKey,
    PreviewClean,
    PreviewWholeFile,
    PreviewQuestion,
    PreviewPage,
    PreviewNothing,
    PreviewNoPictures,
    // usage: the head, each command's arguments and summary, the foot
    UsageHead,
    CheckArguments,
    CheckSummary,
    EncodeArguments,
    EncodeSummary,
    DecodeArguments,
    DecodeSummary,
    AikenArguments,
    AikenSummary,
    PreviewArguments,
    PreviewSummary,
    HelpArguments,
    HelpSummary,
    UsageFoot,
    UnknownCommand,
    BadArguments,
    // not a message: how many there are
    Count,
};

// The text of a message with {1}..{9} replaced by the arguments.
std::string say(Language language, Msg msg, std::initializer_list<std::string_view> args = {});
std::string say(Language language, Msg msg, const std::vector<std::string>& args);

// A count with its noun: "1 error", "3 warnings"; in Thai the number alone.
std::string countOf(Language language, long n, Msg noun);

}  // namespace tst
