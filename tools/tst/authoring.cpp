/*
 * Runs one command line of the test-file tool and returns its exit status. runTool fixes the
 * message language, bundles it with the two output streams in a Context, and runCommand picks the
 * command by its name and argument count. The commands that write a file read the whole input
 * first, do their work in memory, and hand the result on in one piece. Statuses travel back up as
 * return values, with -1 kept inside as the sign that the arguments did not fit.
 */
#include "authoring.h"

#include <cstdio>
#include <new>

#include "aiken.h"
#include "check.h"
#include "encoding.h"
#include "files.h"
#include "messages.h"
#include "preview.h"

namespace tst {

namespace {

// Holds references to the caller's streams, so it must not outlive them. The helpers that return
// bool have already printed the reason when they return false, so callers just return Errors.
struct Context {
    std::ostream& out;
    std::ostream& err;
    Language language;

    // An output that is the input is explained by its description alone, without `msg`. An outcome
    // that tests true, as the default one is meant to, has no cause to add, so just `msg` is
    // printed; otherwise the cause follows it.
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

// An unreadable file does not stop the run: it sets Errors and the next file is still checked. The
// result is the worst status met.
int checkCommand(const std::vector<std::string>& files, const Context& c) {
    int status = Clean;
    for (const std::string& file : files) {
        std::string bytes;
        if (!c.read(file, bytes)) {
            status = Errors;
            continue;
        }
        CheckResult result = checkCodes(bytes, kindOfName(file), c.language);
        printReport(c.out, file, result, c.language);
        // Taking the maximum relies on worse statuses having larger values; a clean file after a
        // bad one then cannot lower the result.
        status = std::max(status, result.status());
    }
    return status;
}

// The written file checked; the messages name `shownAs`, the summary `source`.  Warnings do not
// fail the command: the file is there and usable.
int reportWritten(const std::string& shownAs, const std::string& source, const std::string& written,
                  const std::string& codes, const Context& c) {
    CheckResult result = checkCodes(codes, kindOfName(written), c.language);
    for (const Diagnostic& d : result.diagnostics) c.out << formatDiagnostic(shownAs, d, c.language) << '\n';
    c.out << source << ": " << say(c.language, Msg::SumWritten, {written}) << ": " << summaryOf(result, c.language)
          << '\n';
    // WarningsOnly becomes Clean here. Errors are still returned, although the file has already
    // been written by then.
    return result.status() == Errors ? Errors : Clean;
}

// Both paths are tested before the conversion, and the output is not written until the whole text
// has been encoded, so a fault returns before the write.
int encodeCommand(const std::string& in, const std::string& outPath, const Context& c) {
    std::string text;
    if (!c.read(in, text) || !c.mayWrite(in, outPath)) return Errors;
    std::string codes;
    EncodeFault fault;
    if (!encodeText(text, codes, fault)) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%02X", fault.byte);
        c.err << in << ':' << fault.line << ':' << fault.column << ": " << say(c.language, Msg::Error) << ": "
              << (fault.invalidUtf8 ? say(c.language, Msg::EncodeBadUtf8, {hex})
                                    : say(c.language, Msg::EncodeNoCode, {describeCharacter(fault.character)}))
              << '\n';
        return Errors;
    }
    if (!c.write(outPath, codes)) return Errors;
    // Lines of the result are the lines of the input, one for one.
    return reportWritten(in, in, outPath, codes, c);
}

int aikenCommand(const std::string& in, const std::string& outPath, const Context& c) {
    std::string text;
    if (!c.read(in, text) || !c.mayWrite(in, outPath)) return Errors;
    std::string codes;
    AikenFault fault;
    if (!convertAiken(text, codes, fault, c.language)) {
        c.err << in << ':' << fault.line << ':';
        // Column 0 means the whole line is at fault, so it is left out: "in.txt:12: ..." against
        // "in.txt:12:5: ..." for a character that cannot be encoded.
        if (fault.column > 0) c.err << fault.column << ':';
        c.err << ' ' << say(c.language, Msg::Error) << ": " << fault.text << '\n'
              << in << ": " << say(c.language, Msg::NothingWritten) << '\n';
        return Errors;
    }
    if (!c.write(outPath, codes)) return Errors;
    // Diagnostics name the output here, unlike in encodeCommand: wrapping and padding each
    // question to a fixed number of lines shifts the line numbers away from the input's.
    return reportWritten(outPath, in, outPath, codes, c);
}

// The text goes to `out` and the count of unknown codes to `err`, so redirected text stays free of
// messages. Unknown codes give WarningsOnly, not a failure.
int decodeCommand(const std::string& file, const Context& c) {
    std::string codes;
    if (!c.read(file, codes)) return Errors;
    std::size_t unknown = 0;
    c.out << decodeText(codes, unknown);
    if (unknown > 0)
        c.err << file << ": " << say(c.language, Msg::Warning) << ": "
              << say(c.language, Msg::DecodeUnknown, {std::to_string(unknown)}) << '\n';
    return unknown > 0 ? WarningsOnly : Clean;
}

// Options and the two paths may come in any order. Returns -1 for a wrong argument list, which
// runCommand turns into the usage text.
int previewCommand(const std::vector<std::string>& args, const Context& c) {
    std::vector<std::string> plain;
    PreviewOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--key") {
            options.showKey = true;
        } else if (args[i] == "--adapter" && i + 1 < args.size() &&
                   (args[i + 1] == "hercules" || args[i + 1] == "vga")) {
            // The increment consumes the adapter's name so that it is not taken for a path. With a
            // missing or different name, as in "--adapter cga", the test above fails and
            // "--adapter" ends in the branch below as an unknown option.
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
              << say(c.language, Msg::PreviewWritten, {countOf(c.language, result.questionCount, Msg::PictureNoun), plain[1]})
              << '\n';
    // Warnings in the checked file do show in the status here, unlike after encode and aiken.
    return result.status();
}

void usage(std::ostream& s, Language language) { s << say(language, Msg::Usage); }

int runCommand(const std::vector<std::string>& args, const Context& c) {
    std::ostream& out = c.out;
    std::ostream& err = c.err;
    if (args.empty()) {
        usage(err, c.language);
        return Errors;
    }
    const std::string& command = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "--help" || command == "-h" || command == "help") {
        usage(out, c.language);
        return Clean;
    }
    // Stays -1 when no command matches or its argument count is wrong, so "encode a.txt" ends up
    // below just as an unknown word does. Real statuses must therefore not be negative.
    int status = -1;
    if (command == "check" && !rest.empty()) status = checkCommand(rest, c);
    else if (command == "encode" && rest.size() == 2) status = encodeCommand(rest[0], rest[1], c);
    else if (command == "aiken" && rest.size() == 2) status = aikenCommand(rest[0], rest[1], c);
    else if (command == "preview") status = previewCommand(rest, c);
    else if (command == "decode" && rest.size() == 1) status = decodeCommand(rest[0], c);
    if (status >= 0) return status;

    // Separates wrong arguments from an unknown command in the message. A command added to the
    // chain above must be added here too, or its bad arguments are reported as an unknown command.
    bool known = command == "check" || command == "encode" || command == "decode" || command == "aiken" ||
                 command == "preview";
    err << "khosop-tst: "
        << say(c.language, known ? Msg::BadArguments : Msg::UnknownCommand, {command}) << "\n\n";
    usage(err, c.language);
    return Errors;
}

}  // namespace

// The language is settled before the try block so that the handler can use it too. Running out of
// memory becomes a message and Errors; other exceptions pass through to the caller.
int runTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const Context c{out, err, environmentLanguage()};
    try {
        return runCommand(args, c);
    } catch (const std::bad_alloc&) {
        err << "khosop-tst: " << say(c.language, Msg::Error) << ": " << say(c.language, Msg::OutOfMemory) << '\n';
        return Errors;
    }
}

}  // namespace tst
