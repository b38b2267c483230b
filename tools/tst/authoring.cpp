/*
 * Runs the command line: the first argument picks a handler from a table, and the handler's return
 * value becomes the exit status. runTool makes a Context with the streams and the language, and
 * runCommand passes it to the handler. The converting handlers read the input whole, convert it in
 * memory, check the result and write last, so a failed conversion writes nothing. A handler that
 * returns -1 did not take its arguments, and runCommand then prints the usage. Converters leave
 * warnings in importWarnings(), a list that outlives the call, so it is emptied around
 * conversions.
 */
#include "authoring.h"

#include <cstdint>
#include <new>

#include "aiken.h"
#include "check.h"
#include "encoding.h"
#include "export.h"
#include "files.h"
#include "gift.h"
#include "import.h"
#include "interchange.h"
#include "messages.h"
#include "preview.h"
#include "results.h"
#include "sheet.h"
#include "testfile/questions.h"
#if KHOSOP_TST_XML
#include "moodle_xml.h"
#include "qti.h"
#endif

namespace tst {

// The streams are held by reference and must outlive the Context. The file helpers print their own
// message on failure, so a handler that gets false has nothing more to say about the file.
struct Context {
    std::ostream& out;
    std::ostream& err;
    Language language;

    // An output that is the input gets its description alone. An outcome that tests true stands
    // for no failure, so msg is printed without a reason; any other outcome adds its description
    // after msg.
    void fileError(const std::string& path, Msg msg, const FileOutcome& why = {}) const {
        err << path << ": " << say(language, Msg::Error) << ": ";
        if (why.why == FileOutcome::Why::SameAsInput) err << describe(why, language) << '\n';
        else if (why) err << say(language, msg) << '\n';
        else err << say(language, msg) << ": " << describe(why, language) << '\n';
    }

    // The input read whole, or a message and false.
    bool read(const std::string& path, std::string& bytes) const {
        FileOutcome outcome = readInput(path, bytes);
        if (!outcome) fileError(path, Msg::FileUnreadable, outcome);
        return static_cast<bool>(outcome);
    }

    // The output checked before anything is done, then written whole.
    bool mayWrite(const std::string& input, const std::string& path) const {
        FileOutcome outcome = checkOutput(input, path);
        if (!outcome) fileError(path, Msg::FileUnwritable, outcome);
        return static_cast<bool>(outcome);
    }
    bool write(const std::string& path, const std::string& bytes) const {
        FileOutcome outcome = replaceFile(path, bytes);
        if (!outcome) fileError(path, Msg::FileUnwritable, outcome);
        return static_cast<bool>(outcome);
    }
};

namespace {

int checkCommand(const std::vector<std::string>& files, const Context& c) {
    if (files.empty()) return -1;
    // The statuses are joined with std::max, which keeps the worst only while Clean is the
    // smallest and Errors the largest. An unreadable file counts as Errors, but the files after it
    // are still checked.
    int status = Clean;
    for (const std::string& file : files) {
        std::string bytes;
        if (!c.read(file, bytes)) {
            status = Errors;
            continue;
        }
        CheckResult result = checkCodes(bytes, kindOfName(file), c.language);
        printReport(c.out, file, result, c.language);
        status = std::max(status, result.status());
    }
    return status;
}

// What a converter noted and went on: "IN:LINE: warning: ...".
void printWarnings(const std::string& in, const Context& c) {
    for (const Fault& w : importWarnings())
        c.err << w.placeIn(in) << ' ' << say(c.language, Msg::Warning) << ": " << w.text(c.language) << '\n';
    importWarnings().clear();
}

// A conversion that stopped: "IN:LINE:COLUMN: error: ...".
void printFault(const std::string& in, const Fault& fault, const Context& c) {
    c.err << fault.placeIn(in) << ' ' << say(c.language, Msg::Error) << ": " << fault.text(c.language) << '\n';
}

// IN OUT [--force]: a result that the check finds errors in is a test the
// program would refuse or show wrongly, so it is not written unless forced.
int encodeCommand(const std::vector<std::string>& args, const Context& c) {
    std::vector<std::string> plain;
    bool force = false;
    for (const std::string& arg : args) {
        // Options may stand anywhere among the paths. Whatever begins with "--" is taken for an
        // option, so a path of that shape has to be given as ./--name.
        if (arg == "--force") force = true;
        else if (arg.rfind("--", 0) == 0) return -1;
        else plain.push_back(arg);
    }
    if (plain.size() != 2) return -1;
    const std::string& in = plain[0];
    const std::string& outPath = plain[1];
    std::string text;
    if (!c.read(in, text) || !c.mayWrite(in, outPath)) return Errors;
    std::string codes;
    Fault fault;
    if (!encodeText(text, codes, fault)) {
        printFault(in, fault, c);
        return Errors;
    }
    // The output's name decides the kind: codes meant for HELP.TXT are checked as help pages,
    // others as a test.
    CheckResult result = checkCodes(codes, kindOfName(outPath), c.language);
    // Without --force, errors keep the file from being written, yet the diagnostics and the
    // summary still follow. With --force it is written and the status is Errors all the same.
    const bool withheld = result.status() == Errors && !force;
    if (!withheld && !c.write(outPath, codes)) return Errors;
    // Lines of the result are the lines of the input, one for one.
    for (const Diagnostic& d : result.diagnostics) c.out << formatDiagnostic(in, d, c.language) << '\n';
    c.out << in << ": " << say(c.language, withheld ? Msg::SumNotWritten : Msg::SumWritten, {outPath}) << ": "
          << summaryOf(result, c.language) << '\n';
    // WarningsOnly becomes Clean here, unlike in check and preview, which return the status of the
    // check itself.
    return result.status() == Errors ? Errors : Clean;
}

// IN OUT [--force]: converts IN, or says where and why not and writes
// nothing; the result is checked, its messages naming OUT (whose lines are not
// IN's), and as with encode not written when the check finds errors, unless forced.
int convertFile(const std::string& in, const std::string& outPath, bool force, const Context& c, Converter convert) {
    std::string text;
    if (!c.read(in, text) || !c.mayWrite(in, outPath)) return Errors;
    std::string codes;
    Fault fault;
    // Warnings left by an earlier conversion would otherwise be printed as this file's.
    importWarnings().clear();
    const bool converted = convert(text, codes, fault, c.language);
    // Comes before the test of converted, so that warnings met on the way are shown for a failed
    // conversion too.
    printWarnings(in, c);
    if (!converted) {
        printFault(in, fault, c);
        c.err << in << ": " << say(c.language, Msg::NothingWritten) << '\n';
        return Errors;
    }
    CheckResult result = checkCodes(codes, kindOfName(outPath), c.language);
    const bool withheld = result.status() == Errors && !force;
    if (!withheld && !c.write(outPath, codes)) return Errors;
    for (const Diagnostic& d : result.diagnostics) c.out << formatDiagnostic(outPath, d, c.language) << '\n';
    c.out << in << ": " << say(c.language, withheld ? Msg::SumNotWritten : Msg::SumWritten, {outPath}) << ": "
          << summaryOf(result, c.language) << '\n';
    return result.status() == Errors ? Errors : Clean;
}

// The plain arguments and the options of a converting command: --force, and
// --from FORMAT where `from` is given.  False for anything else.
bool convertArguments(const std::vector<std::string>& args, std::vector<std::string>& plain, bool& force,
                      std::string* from) {
    // plain is appended to, and from is filled only while it is empty, so both must come in empty.
    // A second --from, a --from without a value and a --from where from is null all fall through
    // to the test for "--" and are refused.
    force = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--force") {
            force = true;
        } else if (from != nullptr && args[i] == "--from" && i + 1 < args.size() && from->empty()) {
            *from = args[++i];
        } else if (args[i].rfind("--", 0) == 0) {
            return false;
        } else {
            plain.push_back(args[i]);
        }
    }
    return plain.size() == 2;
}

// The records of a test file, each its ten lines.
std::vector<std::string> recordsOf(std::string_view codes) {
    // Only line feeds are counted and each byte is kept, so the records joined together give codes
    // again. A file of 23 lines gives records of 10, 10 and 3 lines; empty input gives none.
    std::vector<std::string> records;
    std::string record;
    int lines = 0;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        record += codes[i];
        if (codes[i] == '\n' && ++lines == LinesPerQuestion + 1) {
            records.push_back(std::move(record));
            record.clear();
            lines = 0;
        }
    }
    if (!record.empty()) records.push_back(std::move(record));
    return records;
}

// FILE.TST --to FORMAT OUT: the written file is read back by the format's
// own reader, and each question that would not come back as it is said.
int exportCommand(const std::vector<std::string>& args, const Context& c) {
    std::vector<std::string> plain;
    std::string format;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--to" && i + 1 < args.size()) format = args[++i];
        else if (args[i].rfind("--", 0) == 0) return -1;
        else plain.push_back(args[i]);
    }
    if (plain.size() != 2) return -1;
    // readBack stays null when the build has no reader for the format; the export is then not
    // compared and returns Clean. write stays null for qti alone, whose packing can fail and is
    // called in a different way below.
    Converter readBack = nullptr;
    std::string (*write)(const std::vector<ExportedQuestion>&) = nullptr;
    if (format == "gift") {
        write = giftOf;
        readBack = convertGift;
    } else if (format == "moodle-xml") {
        write = moodleXmlOf;
#if KHOSOP_TST_XML
        readBack = convertMoodleXml;
#endif
    } else if (format == "csv") {
        write = csvOf;
        readBack = convertCsv;
    } else if (format != "qti") {
        return -1;
    }
    const std::string& in = plain[0];
    const std::string& outPath = plain[1];
    std::string codes;
    if (!c.read(in, codes) || !c.mayWrite(in, outPath)) return Errors;
    // The input is judged as a test whatever its name, and there is no --force: errors stop the
    // export, warnings do not.
    if (checkCodes(codes, FileKind::Test, c.language).status() == Errors) {
        c.err << in << ": " << say(c.language, Msg::Error) << ": " << say(c.language, Msg::ExportTestErrors) << '\n';
        return Errors;
    }
    std::vector<ExportedQuestion> questions;
    Fault fault;
    if (!readQuestions(codes, questions, fault)) {
        printFault(in, fault, c);
        c.err << in << ": " << say(c.language, Msg::NothingWritten) << '\n';
        return Errors;
    }
    std::string bytes;
    if (write != nullptr) {
        bytes = write(questions);
    } else {
#if KHOSOP_TST_XML
        if (!qtiPackageOf(questions, bytes, fault)) {
            printFault(in, fault, c);
            return Errors;
        }
        readBack = convertQti;
#else
        c.err << in << ": " << say(c.language, Msg::Error) << ": " << say(c.language, Msg::ExportNoQti) << '\n';
        return Errors;
#endif
    }
    // Written before the comparison, so questions that do not come back exactly are reported but
    // do not undo the export.
    if (!c.write(outPath, bytes)) return Errors;
    int status = Clean;
    if (readBack != nullptr) {
        std::string again;
        importWarnings().clear();
        const bool readable = readBack(bytes, again, fault, Language::English);
        importWarnings().clear();
        if (!readable) {
            c.out << outPath << ": " << say(c.language, Msg::Warning) << ": " << fault.text(c.language) << '\n';
            // A failed reader may leave part of a result behind. Emptying it makes the loop below
            // report each question as not exact.
            again.clear();
        }
        const std::vector<std::string> was = recordsOf(codes), is = recordsOf(again);
        // Records are compared byte for byte, so a differing line end or trailing blank counts
        // too. A record missing on either side counts as different.
        for (std::size_t k = 0; k < questions.size(); ++k)
            if (k >= was.size() || k >= is.size() || was[k] != is[k]) {
                c.out << in << ": " << say(c.language, Msg::Warning) << ": "
                      << say(c.language, Msg::ExportNotExact, {std::to_string(k + 1)}) << '\n';
                status = WarningsOnly;
            }
    }
    c.out << in << ": " << say(c.language, Msg::ExportWritten, {format, outPath}) << '\n';
    return status;
}

int aikenCommand(const std::vector<std::string>& args, const Context& c) {
    std::vector<std::string> plain;
    bool force = false;
    if (!convertArguments(args, plain, force, nullptr)) return -1;
    return convertFile(plain[0], plain[1], force, c, convertAiken);
}

// IN OUT [--from FORMAT] [--force]: the format named, or the one the table's sniffers find.
int importCommand(const std::vector<std::string>& args, const Context& c) {
    std::vector<std::string> plain;
    bool force = false;
    std::string from;
    if (!convertArguments(args, plain, force, &from)) return -1;
    const std::string& in = plain[0];
    const ImportFormat* format = nullptr;
    if (!from.empty()) {
        // A format named with --from is used without sniffing, and a wrong name is reported before
        // the input is opened.
        format = importFormatNamed(from);
        if (format == nullptr) {
            c.err << "khosop-tst: " << say(c.language, Msg::Error) << ": "
                  << say(c.language, Msg::ImportNoSuchFormat, {from, importFormatNames()}) << '\n';
            return Errors;
        }
    } else {
        std::string bytes;
        if (!c.read(in, bytes)) return Errors;
        // The bytes read here serve the sniffers only; convertFile reads the file again.
        format = importFormatOf(in, bytes);
        if (format == nullptr) {
            // Why no format knows it: no text at all, or text of no format the tool reads.
            Fault fault{0, 0, {}, Msg::ImportUnknownFormat, {importFormatNames()}};
            // The format names belong to the unknown-format message. When the bytes cannot even be
            // decoded as text, the names are dropped before the fault is printed.
            if (std::string utf8; !decodeTeacherText(bytes, utf8, fault)) fault.args.clear();
            printFault(in, fault, c);
            c.err << in << ": " << say(c.language, Msg::NothingWritten) << '\n';
            return Errors;
        }
    }
    return convertFile(in, plain[1], force, c, format->convert);
}

int decodeCommand(const std::vector<std::string>& args, const Context& c) {
    if (args.size() != 1) return -1;
    const std::string& file = args[0];
    std::string codes;
    if (!c.read(file, codes)) return Errors;
    std::size_t unknown = 0;
    // The text goes to out and the note about unknown codes to err, so redirected output holds
    // nothing but the text.
    c.out << decodeText(codes, unknown);
    if (unknown > 0)
        c.err << file << ": " << say(c.language, Msg::Warning) << ": "
              << say(c.language, Msg::DecodeUnknown, {std::to_string(unknown)}) << '\n';
    return unknown > 0 ? WarningsOnly : Clean;
}

int previewCommand(const std::vector<std::string>& args, const Context& c) {
    std::vector<std::string> plain;
    PreviewOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--key") {
            options.showKey = true;
        } else if (args[i] == "--adapter" && i + 1 < args.size() &&
                   (args[i + 1] == "hercules" || args[i + 1] == "vga")) {
            // Steps past the value, which the condition has already found to be hercules or vga.
            // An --adapter with another value, or with none, is refused by the next branch.
            options.hercules = args[++i] == "hercules";
        } else if (args[i].rfind("--", 0) == 0) {
            return -1;
        } else {
            plain.push_back(args[i]);
        }
    }
    if (plain.size() != 2) return -1;
    const std::string& file = plain[0];
    std::string bytes;
    if (!c.read(file, bytes)) return Errors;
    CheckResult result = checkCodes(bytes, kindOfName(file), c.language);
    printReport(c.out, file, result, c.language);
    if (!writePreview(file, plain[1], result, options, c.language, c.err)) return Errors;
    if (result.refused || result.questionCount == 0)
        c.out << file << ": " << say(c.language, Msg::PreviewNoPictures, {plain[1]}) << '\n';
    else
        c.out << file << ": "
              << say(c.language, Msg::PreviewWritten,
                     {countOf(c.language, result.questionCount, Msg::PictureNoun), plain[1]})
              << '\n';
    return result.status();
}

int resultsCommand(const std::vector<std::string>& args, const Context& c) { return runResults(args, c.out, c.err); }

int helpCommand(const std::vector<std::string>&, const Context& c) {
    c.out << usageText(c.language);
    return Clean;
}

// findCommand, usageText and commands() all read this table, so a new command needs a handler and
// one row. The table has static storage, so pointers and spans into it stay valid.
constexpr Command commandTable[] = {
    {"check", Msg::CheckArguments, Msg::CheckSummary, checkCommand},
    {"encode", Msg::EncodeArguments, Msg::EncodeSummary, encodeCommand},
    {"decode", Msg::DecodeArguments, Msg::DecodeSummary, decodeCommand},
    {"aiken", Msg::AikenArguments, Msg::AikenSummary, aikenCommand},
    {"import", Msg::ImportArguments, Msg::ImportSummary, importCommand},
    {"export", Msg::ExportArguments, Msg::ExportSummary, exportCommand},
    {"preview", Msg::PreviewArguments, Msg::PreviewSummary, previewCommand},
    {"results", Msg::ResultsArguments, Msg::ResultsSummary, resultsCommand},
    {"--help", Msg::HelpArguments, Msg::HelpSummary, helpCommand},
};

// The width of a text on a terminal: Thai marks stand over the letter before them.
std::size_t columnsOf(std::string_view utf8) {
    // Counts the bytes that begin a character, less the Thai vowels and tone marks that stand
    // above or below a letter. The word ที่ has 9 bytes in three characters, two of them marks, so
    // it takes one column.
    std::size_t columns = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        auto b = static_cast<uint8_t>(utf8[i]);
        if ((b & 0xC0) == 0x80) continue;
        bool mark = false;
        // The Thai block lies among the characters whose first byte is E0. The bound keeps a text
        // that ends inside a character from being read past its end; such a character counts as
        // one column.
        if (b == 0xE0 && i + 2 < utf8.size()) {
            auto b1 = static_cast<uint8_t>(utf8[i + 1]), b2 = static_cast<uint8_t>(utf8[i + 2]);
            const char32_t u = ((b & 0x0Fu) << 12) | ((b1 & 0x3Fu) << 6) | (b2 & 0x3Fu);
            mark = u == 0x0E31 || (u >= 0x0E34 && u <= 0x0E3A) || (u >= 0x0E47 && u <= 0x0E4E);
        }
        if (!mark) ++columns;
    }
    return columns;
}

const Command* findCommand(std::string_view name) {
    if (name == "-h" || name == "help") name = "--help";
    for (const Command& command : commandTable)
        if (command.name == name) return &command;
    return nullptr;
}

int runCommand(const std::vector<std::string>& args, const Context& c) {
    if (args.empty()) {
        c.err << usageText(c.language);
        return Errors;
    }
    const std::string& name = args[0];
    const Command* command = findCommand(name);
    if (command != nullptr) {
        int status = command->run(std::vector<std::string>(args.begin() + 1, args.end()), c);
        // A negative status falls through to the message and the usage. The command was found in
        // that case, which picks BadArguments over UnknownCommand.
        if (status >= 0) return status;
    }
    c.err << "khosop-tst: " << say(c.language, command != nullptr ? Msg::BadArguments : Msg::UnknownCommand, {name})
          << "\n\n"
          << usageText(c.language);
    return Errors;
}

}  // namespace

int runTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Made outside the try block because the catch below needs its language. Only running out of
    // memory is caught; other exceptions go on to the caller.
    const Context c{out, err, environmentLanguage()};
    try {
        return runCommand(args, c);
    } catch (const std::bad_alloc&) {
        err << "khosop-tst: " << say(c.language, Msg::Error) << ": " << say(c.language, Msg::OutOfMemory) << '\n';
        return Errors;
    }
}

std::span<const Command> commands() { return commandTable; }

std::string usageText(Language language) {
    // Each command's line: its name and arguments, then its summary from this column.
    constexpr std::size_t summaryColumn = 25;
    std::string s = say(language, Msg::UsageHead) + '\n';
    for (const Command& command : commandTable) {
        std::string head = "  " + std::string(command.name);
        if (std::string arguments = say(language, command.arguments); !arguments.empty()) head += ' ' + arguments;
        const std::size_t width = columnsOf(head);
        // At least two blanks part the head from its summary: a head 23 columns wide is padded to
        // 25, while one of 24 gets a line of its own. The width is in columns because Thai text
        // has more bytes than it shows.
        if (width + 2 <= summaryColumn) s += head + std::string(summaryColumn - width, ' ');
        else s += head + '\n' + std::string(summaryColumn, ' ');
        const std::string summary = say(language, command.summary);
        for (std::size_t from = 0;;) {
            const std::size_t end = summary.find('\n', from);
            if (from > 0) s += std::string(summaryColumn, ' ');
            // On the last line end is npos, so the length asked for is larger than what is left,
            // and substr stops at the end of the text.
            s += summary.substr(from, end - from) + '\n';
            if (end == std::string::npos) break;
            from = end + 1;
        }
    }
    return s + '\n' + say(language, Msg::UsageFoot);
}

std::string_view commandFor(std::string_view fileName, std::string_view bytes) {
    constexpr std::string_view testFile = ".TST";
    // The size test keeps the index below from running under zero. Only ASCII letters are raised
    // to upper case, so exam.tst counts like EXAM.TST.
    bool isTestFile = fileName.size() >= testFile.size();
    for (std::size_t i = 0; isTestFile && i < testFile.size(); ++i) {
        char c = fileName[fileName.size() - testFile.size() + i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        isTestFile = c == testFile[i];
    }
    // The order decides: a test file's name settles it before the bytes are looked at, Aiken goes
    // before the import sniffers, and encode is left for text that nothing recognises.
    if (isTestFile) return "check";
    if (looksLikeAiken(bytes)) return "aiken";
    return importFormatOf(fileName, bytes) != nullptr ? "import" : "encode";
}

}  // namespace tst
