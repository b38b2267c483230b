/*
 * Draws each question or help page on the program's own graphics screen, saves the screen as a
 * PNG, and writes an index.html that sets the pictures beside the check messages. writePreview
 * runs it all: it checks the folder and the names first, then draws, then writes the index, and
 * last removes pictures that no longer belong. The questions come from the program's global store,
 * not from the file, so that store must still hold what the CheckResult describes. Drawing needs a
 * PreviewScreen alive, which sets up the display and lends it the work image.
 */
#include "preview.h"

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <vector>

#include "files.h"

#include "graph.h"
#include "help/help_viewer.h"
#include "png_writer.h"
#include "shell/shell.h"
#include "testfile/questions.h"
#include "testrun/attempt.h"
#include "testrun/question_screen.h"
#include "ui/display.h"

namespace tst {

namespace fs = std::filesystem;

namespace {

// The name as the header bar shows it: the program upper-cases what the
// learner types.
// The answer the highlight stands on: the key when it asked for and the learner could reach it.
int16_t highlighted(int q, bool showKey) {
    // Returns 0, no highlight, for a key outside 1 to the last reachable option. A question
    // without options still has one reachable place, and the count is capped at MaxAnswers.
    if (!showKey) return 0;
    int16_t key = answerKeys[q];
    int16_t n = optionCount(questions[q]);
    int16_t reachable = n == 0 ? int16_t{1} : (n < MaxAnswers ? n : MaxAnswers);
    return key >= 1 && key <= reachable ? key : int16_t{0};
}

// Writes the messages of one question, or with q = 0 those of the file as a whole. The list is
// opened at the first match, so no empty list is written, and the line saying there is nothing to
// report appears for questions only.
void writeMessages(std::ostream& html, const std::string& name, const CheckResult& result, int q, Language language) {
    bool any = false;
    for (const Diagnostic& d : result.diagnostics) {
        if (d.question != q) continue;
        if (!any) html << "<ul>\n";
        any = true;
        html << "<li class=\"" << (d.severity == Severity::Error ? "error" : "warning") << "\">"
             << htmlText(formatDiagnostic(name, d, language)) << "</li>\n";
    }
    if (any) html << "</ul>\n";
    else if (q > 0) html << "<p class=\"clean\">" << htmlText(say(language, Msg::PreviewClean)) << "</p>\n";
}

// The page is built in memory and handed to replaceFile in one piece. Without pictures, width and
// height are not used, and the messages come as one list.
FileOutcome writeIndex(const std::string& path, const std::string& name, const CheckResult& result, bool pictures,
                       int width, int height, Language language) {
    std::ostringstream html;
    const std::string title = say(language, Msg::PreviewTitle, {name});
    html << "<!DOCTYPE html>\n<html lang=\"" << (language == Language::Thai ? "th" : "en") << "\">\n<head>\n"
         << "<meta charset=\"utf-8\">\n<title>" << htmlText(title) << "</title>\n"
         << "<style>\n"
            "body { font-family: sans-serif; margin: 1em 2em; }\n"
            "section { display: flex; gap: 1.5em; align-items: flex-start; margin-bottom: 2em; }\n"
            "img { image-rendering: pixelated; border: 1px solid #888; }\n"
            ".notes { max-width: 40em; }\n"
            ".error { color: #b00000; }\n"
            ".warning { color: #8a5a00; }\n"
            ".clean { color: #2a7a2a; }\n"
            ".key { font-weight: bold; }\n"
            "</style>\n</head>\n<body>\n"
         << "<h1>" << htmlText(title) << "</h1>\n"
         << "<p>" << htmlText(name + ": " + summaryOf(result, language)) << "</p>\n";
    // Looked up beforehand so that the heading is written only when there is something under it.
    bool fileWide = false;
    for (const Diagnostic& d : result.diagnostics) fileWide = fileWide || d.question == 0;
    if (fileWide) {
        html << "<h2>" << htmlText(say(language, Msg::PreviewWholeFile)) << "</h2>\n";
        writeMessages(html, name, result, 0, language);
    }
    if (pictures) {
        for (int q = 1; q <= result.questionCount; ++q) {
            const bool help = result.kind == FileKind::Help;
            const std::string heading =
                say(language, help ? Msg::PreviewPage : Msg::PreviewQuestion, {std::to_string(q)});
            html << "<section id=\"" << (help ? "page" : "q") << q << "\">\n<img src=\""
                 << previewPictureName(q, result.kind) << "\" width=\"" << width << "\" height=\"" << height
                 << "\" alt=\"" << htmlText(heading) << "\">\n<div class=\"notes\">\n<h2>" << htmlText(heading)
                 << "</h2>\n";
            // Help pages have no answer key, so the store's answerKeys is consulted for tests
            // only.
            if (result.kind == FileKind::Test) {
                html << "<p class=\"key\">";
                if (answerKeys[q] == NoKey) html << htmlText(say(language, Msg::PreviewNoKey));
                else
                    html << htmlText(say(language, Msg::PreviewKey,
                                         {showCode(questions[q].keyField[0]), std::to_string(answerKeys[q])}));
                html << "</p>\n";
            }
            writeMessages(html, name, result, q, language);
            html << "</div>\n</section>\n";
        }
    } else {
        html << "<p>" << htmlText(say(language, Msg::PreviewNothing)) << "</p>\n<ul>\n";
        // Messages with question 0 already stand under their own heading above and are left out
        // here.
        for (const Diagnostic& d : result.diagnostics)
            if (d.question != 0)
                html << "<li class=\"" << (d.severity == Severity::Error ? "error" : "warning") << "\">"
                     << htmlText(formatDiagnostic(name, d, language)) << "</li>\n";
        html << "</ul>\n";
    }
    html << "</body>\n</html>\n";
    return replaceFile(path, html.str());
}

// When the output would be the input itself, the description stands alone; for other causes the
// general message comes first.
void reportUnwritable(std::ostream& err, const std::string& path, const FileOutcome& why, Language language) {
    err << path << ": " << say(language, Msg::Error) << ": ";
    if (why.why == FileOutcome::Why::SameAsInput) err << describe(why, language) << '\n';
    else err << say(language, Msg::FileUnwritable) << ": " << describe(why, language) << '\n';
}

// Pictures an earlier preview left that this one does not write: of a
// longer test, or of the help text when this is a test and the other way
// round.  Only names a preview itself writes, never the file being shown.
void removeOlderPictures(const fs::path& dir, const CheckResult& result, int written, const std::string& fileName) {
    // Of the kind just written, the pictures after the last one go; of the other kind, all. After
    // a test of 12 questions that is q13.png upward and page01.png upward, as far as MaxQuestions.
    for (FileKind kind : {FileKind::Test, FileKind::Help})
        for (int q = kind == result.kind ? written + 1 : 1; q <= MaxQuestions; ++q)
            removeOwnFile((dir / previewPictureName(q, kind)).string(), fileName);
}

}  // namespace

// The files written, the links in the index and the removal of old pictures all take their names
// from here, so they stay in step. Question 7 gives q07.png, help page 7 page07.png.
std::string previewPictureName(int q, FileKind kind) {
    char name[24];
    std::snprintf(name, sizeof name, kind == FileKind::Help ? "page%02d.png" : "q%02d.png", q);
    return name;
}

bool writePreview(const std::string& fileName, const std::string& outDir, const CheckResult& result,
                  const PreviewOptions& options, Language language, std::ostream& err) {
    std::error_code ec;
    // The error code is not looked at, because the test for a directory below decides, whether the
    // folder is new or was there before.
    fs::create_directories(outDir, ec);
    const fs::path dir(outDir);
    const std::string index = (dir / "index.html").string();
    if (!fs::is_directory(dir, ec)) {
        err << outDir << ": " << say(language, Msg::Error) << ": " << say(language, Msg::DirectoryUnwritable) << '\n';
        return false;
    }
    // One preview at a time writes into a folder: two would leave an index
    // naming the other's pictures, or none.
    const FolderLock owned(outDir);
    if (owned.busy()) {
        err << outDir << ": " << say(language, Msg::Error) << ": " << say(language, Msg::PreviewBusy) << '\n';
        return false;
    }
    // Nothing it writes may replace the file it shows.
    for (int q = 0; q <= MaxQuestions; ++q) {
        const std::string path = q == 0 ? index : (dir / previewPictureName(q, result.kind)).string();
        if (sameFile(fileName, path)) {
            reportUnwritable(err, path, FileOutcome{FileOutcome::Why::SameAsInput}, language);
            return false;
        }
    }
    // Nothing can be drawn, but the index still shows why, and pictures of an earlier preview are
    // removed so that they do not pass for this one. That counts as success.
    if (result.refused || result.questionCount == 0) {
        if (FileOutcome written = writeIndex(index, fileName, result, false, 0, 0, language); !written) {
            reportUnwritable(err, index, written, language);
            return false;
        }
        removeOlderPictures(dir, result, 0, fileName);
        return true;
    }

    // Must stay alive through the loop below, since its destructor closes the graphics that the
    // drawing and visibleScreen use.
    const PreviewScreen screen(options.hercules);
    const FixedString<MaxFileName> name = shownName(fileName);
    // Kept outside the loop because the index takes its picture size from the last screen drawn.
    graph::ScreenView view{};
    for (int q = 1; q <= result.questionCount; ++q) {
        if (result.kind == FileKind::Help) {
            drawHelpPage(questions[q], static_cast<int16_t>(q));
        } else {
            // The highlight reaches the drawing code through the global chosenAnswers, not as an
            // argument, so it has to be set before the question is drawn.
            chosenAnswers[q] = highlighted(q, options.showKey);
            drawQuestionFrame(name, static_cast<int16_t>(q));
            drawQuestionScreen(questions[q], static_cast<int16_t>(q));
        }
        view = graph::visibleScreen();
        const std::string picture = (dir / previewPictureName(q, result.kind)).string();
        // Filled by the PNG writer when it knows the cause. If it is still empty, the failure is
        // described from replaceFile's outcome instead.
        std::string why;
        FileOutcome written = replaceFile(
            picture, [&](const std::string& temporary) { return host::writeScreenPng(temporary, view, why); });
        if (!written) {
            err << picture << ": " << say(language, Msg::Error) << ": " << say(language, Msg::FileUnwritable) << ": "
                << (why.empty() ? describe(written, language) : why) << '\n';
            return false;
        }
    }
    // Written after the pictures, so that a new index does not name one that failed. Old pictures
    // go only once this index is in place.
    if (FileOutcome written = writeIndex(index, fileName, result, true, view.width, view.height, language); !written) {
        reportUnwritable(err, index, written, language);
        return false;
    }
    removeOlderPictures(dir, result, result.questionCount, fileName);
    return true;
}

// Takes the last part of the path and changes only a to z: "tests/math1.tst" shows as "MATH1.TST".
// Bytes outside that range, such as Thai letters, pass unchanged.
FixedString<MaxFileName> shownName(const std::string& path) {
    std::string name = fs::path(path).filename().string();
    FixedString<MaxFileName> shown;
    for (char c : name) shown.push(static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c));
    return shown;
}

// The order matters: the adapter is chosen before the graphics start, and the work image is sized
// after, because its width comes from GetMaxX.
PreviewScreen::PreviewScreen(bool hercules) {
    graph::setInstalledAdapter(hercules ? graph::Adapter::Hercules : graph::Adapter::Vga);
    startGraphics();
    setLayoutViewport();
    clearView();
    setBackground(1);
    work_.resize(graph::ImageSize(0, 0, graph::GetMaxX(), 90));
    // The program's global now points into this object's vector, so work_ must not be resized
    // while the screen is in use.
    workImage = work_.data();
}

// The global is cleared here, before the vector is freed, so that it is not left pointing at
// released memory.
PreviewScreen::~PreviewScreen() {
    workImage = nullptr;
    graph::CloseGraph();
}

// Works byte by byte, which is sound for UTF-8 because these five characters never occur inside a
// longer sequence. One pass over the input means that the "&" of an escape just written is not
// escaped again.
std::string htmlText(std::string_view s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace tst
