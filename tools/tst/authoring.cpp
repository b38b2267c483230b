#include "authoring.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "aiken.h"
#include "check.h"
#include "encoding.h"
#include "messages.h"
#include "preview.h"

namespace tst {

namespace {

struct Context {
    std::ostream& out;
    std::ostream& err;
    Language language;

    void fileError(const std::string& path, Msg msg) const {
        err << path << ": " << say(language, Msg::Error) << ": " << say(language, msg) << '\n';
    }
};

bool readWhole(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    bytes = s.str();
    return !in.bad();
}

bool writeWhole(const std::string& path, const std::string& bytes) {
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (out && out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) && out.flush()) return true;
    }
    std::remove(path.c_str());  // never leave half a file behind
    return false;
}

int checkCommand(const std::vector<std::string>& files, const Context& c) {
    int status = Clean;
    for (const std::string& file : files) {
        std::string bytes;
        if (!readWhole(file, bytes)) {
            c.fileError(file, Msg::FileUnreadable);
            status = Errors;
            continue;
        }
        CheckResult result = checkCodes(bytes, kindOfName(file), c.language);
        printReport(c.out, file, result, c.language);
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
    return result.status() == Errors ? Errors : Clean;
}

int encodeCommand(const std::string& in, const std::string& outPath, const Context& c) {
    std::string text;
    if (!readWhole(in, text)) {
        c.fileError(in, Msg::FileUnreadable);
        return Errors;
    }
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
    if (!writeWhole(outPath, codes)) {
        c.fileError(outPath, Msg::FileUnwritable);
        return Errors;
    }
    // Lines of the result are the lines of the input, one for one.
    return reportWritten(in, in, outPath, codes, c);
}

int aikenCommand(const std::string& in, const std::string& outPath, const Context& c) {
    std::string text;
    if (!readWhole(in, text)) {
        c.fileError(in, Msg::FileUnreadable);
        return Errors;
    }
    std::string codes;
    AikenFault fault;
    if (!convertAiken(text, codes, fault, c.language)) {
        c.err << in << ':' << fault.line << ':';
        if (fault.column > 0) c.err << fault.column << ':';
        c.err << ' ' << say(c.language, Msg::Error) << ": " << fault.text << '\n'
              << in << ": " << say(c.language, Msg::NothingWritten) << '\n';
        return Errors;
    }
    if (!writeWhole(outPath, codes)) {
        c.fileError(outPath, Msg::FileUnwritable);
        return Errors;
    }
    return reportWritten(outPath, in, outPath, codes, c);
}

int decodeCommand(const std::string& file, const Context& c) {
    std::string codes;
    if (!readWhole(file, codes)) {
        c.fileError(file, Msg::FileUnreadable);
        return Errors;
    }
    std::size_t unknown = 0;
    c.out << decodeText(codes, unknown);
    if (unknown > 0)
        c.err << file << ": " << say(c.language, Msg::Warning) << ": "
              << say(c.language, Msg::DecodeUnknown, {std::to_string(unknown)}) << '\n';
    return Clean;
}

int previewCommand(const std::vector<std::string>& args, const Context& c) {
    std::vector<std::string> plain;
    PreviewOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--key") {
            options.showKey = true;
        } else if (args[i] == "--adapter" && i + 1 < args.size() &&
                   (args[i + 1] == "hercules" || args[i + 1] == "vga")) {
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
    if (!readWhole(file, bytes)) {
        c.fileError(file, Msg::FileUnreadable);
        return Errors;
    }
    CheckResult result = checkCodes(bytes, kindOfName(file), c.language);
    printReport(c.out, file, result, c.language);
    if (!writePreview(file, plain[1], result, options, c.language, c.err)) return Errors;
    if (result.refused || result.questionCount == 0)
        c.out << file << ": " << say(c.language, Msg::PreviewNoPictures, {plain[1]}) << '\n';
    else
        c.out << file << ": " << say(c.language, Msg::PreviewWritten, {std::to_string(result.questionCount), plain[1]})
              << '\n';
    return result.status();
}

void usage(std::ostream& s, Language language) { s << say(language, Msg::Usage); }

}  // namespace

int runTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const Context c{out, err, environmentLanguage()};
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
    int status = -1;
    if (command == "check" && !rest.empty()) status = checkCommand(rest, c);
    else if (command == "encode" && rest.size() == 2) status = encodeCommand(rest[0], rest[1], c);
    else if (command == "aiken" && rest.size() == 2) status = aikenCommand(rest[0], rest[1], c);
    else if (command == "preview") status = previewCommand(rest, c);
    else if (command == "decode" && rest.size() == 1) status = decodeCommand(rest[0], c);
    if (status >= 0) return status;

    bool known = command == "check" || command == "encode" || command == "decode" || command == "aiken" ||
                 command == "preview";
    err << "khosop-tst: "
        << say(c.language, known ? Msg::BadArguments : Msg::UnknownCommand, {command}) << "\n\n";
    usage(err, c.language);
    return Errors;
}

}  // namespace tst
