// preview: the questions of a test file drawn by the program's own test-run
// screens (the pages of HELP.TXT by the help viewer's), one PNG each, and an
// index.html that shows them with the check messages of each.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "check.h"
#include "messages.h"

namespace tst {

struct PreviewOptions {
    bool hercules = false;
    bool showKey = false;  // the right answer's box highlighted
};

// The picture of question q (from 1), or of help page q, in OUTDIR.
std::string previewPictureName(int q, FileKind kind);

// Writes the pictures of the test the program's store holds (as checkCodes
// left it) and index.html; returns false with a message in `err` when
// OUTDIR cannot be written.
bool writePreview(const std::string& fileName, const std::string& outDir, const CheckResult& result,
                  const PreviewOptions& options, Language language, std::ostream& err);

// A text as HTML shows it, for element content and quoted attributes alike:
// & < > " and ' escaped.
std::string htmlText(std::string_view s);

}  // namespace tst
