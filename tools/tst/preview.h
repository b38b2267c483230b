// preview: the questions of a test file drawn by the program's own test-run
// screens (the pages of HELP.TXT by the help viewer's), one PNG each, and an
// index.html that shows them with the check messages of each.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "messages.h"
#include "shell/shell.h"
#include "ui/text.h"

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

// The display as the test run and the help viewer find it (the layout
// viewport, background 1, the work image), for as long as this lives.
class PreviewScreen {
public:
    explicit PreviewScreen(bool hercules);
    ~PreviewScreen();
    PreviewScreen(const PreviewScreen&) = delete;
    PreviewScreen& operator=(const PreviewScreen&) = delete;

private:
    std::vector<uint8_t> work_;
};

// A test file's name as the header bar shows it: the program upper-cases
// what the learner types.
FixedString<MaxFileName> shownName(const std::string& path);

// A text as HTML shows it, for element content and quoted attributes alike:
// & < > " and ' escaped.
std::string htmlText(std::string_view s);

}  // namespace tst
