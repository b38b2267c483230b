// check: what the program's loader and question screen will make of a test
// file, told by the physical line of the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "messages.h"

namespace tst {

// Exit statuses of check (and of the commands that check what they write).
inline constexpr int Clean = 0;
inline constexpr int WarningsOnly = 1;
inline constexpr int Errors = 2;

enum class Severity : uint8_t { Warning, Error };

struct Diagnostic {
    std::size_t line = 0;  // physical line of the file; 0 for the file as a whole
    Severity severity = Severity::Warning;
    int question = 0;  // the question (or help page) it belongs to; 0 for none
    std::string text;
};

// The help text is read by the same loader, but its records are pages: they
// have no options and their key lines mean nothing.
enum class FileKind : uint8_t { Test, Help };
FileKind kindOfName(std::string_view path);

struct CheckResult {
    std::vector<Diagnostic> diagnostics;  // by line
    bool refused = false;                 // the program finds no question
    int questionCount = 0;                // as the program loads it
    std::vector<int> optionCounts;        // of each loaded question
    FileKind kind = FileKind::Test;

    int errors() const;
    int warnings() const;
    int status() const;  // Clean, WarningsOnly or Errors
};

// Checks the bytes of a test file.  On return the program's store
// (questions, answerKeys, questionCount, testFileEmpty) holds the file as
// the program's own loader has read it.
CheckResult checkCodes(std::string_view bytes, FileKind kind, Language language);

// "NAME:LINE: error: ..." lines, then the summary line.
void printReport(std::ostream& out, const std::string& name, const CheckResult& result, Language language);
std::string summaryOf(const CheckResult& result, Language language);
std::string formatDiagnostic(const std::string& name, const Diagnostic& d, Language language);

// A code of the font as UTF-8 for a message, or "<byte N>" when it stands for no character.
std::string showCode(uint8_t code);
std::string showCodes(std::string_view codes);

}  // namespace tst
