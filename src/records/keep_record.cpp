#include "records/keep_record.h"

#include <string>
#include <vector>

#include "dos.h"
#include "dos/console.h"
#include "dos/critical_error.h"
#include "dos/retry_prompt.h"
#include "graph.h"
#include "shell/shell.h"
#include "sound/signals.h"
#include "ui/charset.h"
#include "ui/display.h"
#include "ui/font.h"
#include "ui/panels.h"

namespace {

constexpr auto keptText = thai("บันทึกผลการสอบเรียบร้อยแล้ว");
constexpr auto pendingText = thai("ยังไม่ได้ส่งผลการสอบถึงครู เก็บไว้ในเครื่องนี้ และจะส่งให้ภายหลัง");
constexpr auto lostText = thai("ไม่ได้บันทึกผลการสอบ โปรดแจ้งครูผู้คุมสอบ");

constexpr auto notKeptLine = thai("ยังบันทึกผลการสอบลงโฟลเดอร์ของครูไม่ได้");
constexpr auto retryAction = thai("-ลองอีกครั้ง");
constexpr auto goOnAction = thai("-เก็บไว้ในเครื่องนี้ก่อน");

// Why the folder did not take the record.
constexpr auto notAFolderText = thai("RESULTS เป็นแฟ้มหรือลิงก์ ไม่ใช่โฟลเดอร์");
constexpr auto namedNotAFolderText = thai("สิ่งที่ KHOSOP_RESULTS ระบุไม่ใช่โฟลเดอร์");
constexpr auto missingNamedText = thai("ไม่พบโฟลเดอร์ที่ KHOSOP_RESULTS ระบุ");
constexpr auto folderGoneText = thai("ไม่พบโฟลเดอร์เก็บผลการสอบ");
constexpr auto deniedText = thai("ไม่มีสิทธิ์เขียนลงโฟลเดอร์เก็บผลการสอบ");
constexpr auto fullText = thai("ที่เก็บข้อมูลเต็ม");
constexpr auto nameTakenText = thai("มีแฟ้มผลการสอบชื่อเดียวกันอยู่แล้ว");
constexpr auto otherText = thai("เขียนแฟ้มไม่สำเร็จ รหัสข้อผิดพลาด ");

// The box over the report's band table, and the area it covers: that area's
// image (445 x 127 pixels) fits in workImage, whose strip is 640 x 91.
constexpr int16_t BoxLeft = RetryBoxLeft, BoxTop = RetryBoxTop, BoxRight = RetryBoxRight, BoxBottom = RetryBoxBottom;
static_assert(ReasonY == BoxTop + 48);
constexpr int16_t SavedLeft = BoxLeft - 2, SavedTop = BoxTop - 2, SavedRight = BoxRight + 2,
                  SavedBottom = BoxBottom + 2;
static_assert((SavedBottom - SavedTop + 1) * ((SavedRight - SavedLeft + 1 + 7) / 8) <= 91 * (640 / 8));
// The box's lines stay inside its face: at most 50 cells.
constexpr bool fitsTheBox(TextView t) { return charset::cellCount(t) <= 50; }
static_assert(fitsTheBox(notKeptLine) && fitsTheBox(notAFolderText) && fitsTheBox(namedNotAFolderText) &&
              fitsTheBox(missingNamedText) && fitsTheBox(folderGoneText) && fitsTheBox(deniedText) &&
              fitsTheBox(fullText) && fitsTheBox(nameTakenText) && charset::cellCount(otherText) + 3 <= 50);
static_assert(353 + 8 * charset::cellCount(goOnAction) <= BoxRight - 12);
// The report's line stays on the screen.
static_assert(charset::cellCount(pendingText) <= 78 && charset::cellCount(lostText) <= 78);

// A failure of the file service or of the folder, drawn as its reason.
struct Failure {
    dos::ResultsPlace place = dos::ResultsPlace::Folder;
    int code = 0;  // the service's I/O result
};

using Reason = FailureReason;

}  // namespace

FailureReason failureReason(dos::ResultsPlace place, int code) {
    switch (place) {
        case dos::ResultsPlace::NotAFolder: return Reason(TextView(notAFolderText));
        case dos::ResultsPlace::NamedNotAFolder: return Reason(TextView(namedNotAFolderText));
        case dos::ResultsPlace::Missing: return Reason(TextView(missingNamedText));
        case dos::ResultsPlace::Off: return Reason(TextView(folderGoneText));
        case dos::ResultsPlace::Folder: break;
    }
    if (code >= dos::CriticalErrorBase) {
        Reason message(criticalErrorMessage(static_cast<uint8_t>(code - dos::CriticalErrorBase)));
        // The table's messages are padded for centring: the blanks go.
        uint16_t start = 0;
        while (start < message.length && message[start] == ' ') ++start;
        Reason trimmed(TextView(message.codes + start, static_cast<uint16_t>(message.length - start)));
        while (!trimmed.empty() && trimmed[trimmed.length - 1u] == ' ') trimmed.pop();
        return trimmed;
    }
    switch (code) {
        case dos::FileNotFound:
        case dos::PathNotFound: return Reason(TextView(folderGoneText));
        case dos::AccessDenied: return Reason(TextView(deniedText));
        case dos::DiskWriteError: return Reason(TextView(fullText));
        case dos::FileExists: return Reason(TextView(nameTakenText));
        default: {
            Reason text(otherText);
            text.appendNumber(code);
            return text;
        }
    }
}

TextView keptLineText(RecordKept kept) {
    switch (kept) {
        case RecordKept::InResults: return keptText;
        case RecordKept::Pending: return pendingText;
        case RecordKept::Lost: break;
    }
    return lostText;
}

namespace {

template <std::size_t N>
std::string nameOf(const FixedString<N>& t) {
    return std::string(reinterpret_cast<const char*>(t.codes), t.length);
}

// Tries the results folder once.  A name already taken there at its first
// try is another station's: the record takes a new one.  When an earlier
// try of the name failed, the name may be the record's own, taken by that
// try before it failed (the folder could not be flushed): it counts as
// kept, so that no record is ever there twice.
bool storeInResults(const RecordText& csv, RecordName& name, bool& nameTried, const AttemptRecord& record,
                    Failure& failure) {
    char folder[dos::MaxFolderPath + 1];
    failure = {};
    failure.place = dos::resultsPlace(folder);
    if (failure.place != dos::ResultsPlace::Folder) return false;
    for (int fresh = 0; fresh < 4; ++fresh) {
        criticalError.occurred = false;
        failure.code = dos::createNew(folder, nameOf(name).c_str(), csv.codes, csv.length);
        criticalError.occurred = false;
        if (failure.code == 0) return true;
        if (failure.code != dos::FileExists) {
            nameTried = true;
            return false;
        }
        if (nameTried) return true;
        recordName(record, dos::randomNumber(), name);
    }
    return false;
}

bool storePending(const RecordText& csv, const RecordName& name, Failure& failure) {
    char folder[dos::MaxFolderPath + 1];
    failure = {};
    criticalError.occurred = false;
    failure.code = dos::pendingFolder(folder, true);
    if (failure.code == 0) failure.code = dos::createNew(folder, nameOf(name).c_str(), csv.codes, csv.length);
    criticalError.occurred = false;
    return failure.code == 0;
}

void drawCentred(int16_t y, TextView text) {
    drawText(centreX(static_cast<int16_t>(charset::cellCount(text))), y, text);
}

void drawKeptLine(RecordKept kept) {
    setDrawColour(kept == RecordKept::InResults ? 10 : kept == RecordKept::Pending ? 14 : 12);
    drawCentred(KeptLineY, keptLineText(kept));
}

// The box that says the record was not kept and why: true for R (try
// again), false for Enter (go on).
bool askRetryOrGoOn(const Failure& failure) {
    attentionSignal();
    graph::GetImage(SavedLeft, SavedTop, SavedRight, SavedBottom, workImage);
    drawFramedPanel(BoxLeft, BoxTop, BoxRight, BoxBottom, 7, 15, 0, 6);
    setDrawColour(15);
    drawCentred(BoxTop + 16, notKeptLine);
    setDrawColour(11);
    drawCentred(ReasonY, failureReason(failure.place, failure.code));
    drawBoxKey(124, BoxTop + 75, 174, BoxTop + 95, "  R  ", 129, BoxTop + 80, -1);
    setDrawColour(1);
    drawText(177, BoxTop + 80, retryAction);
    drawBoxKey(300, BoxTop + 75, 350, BoxTop + 95, "Enter", 305, BoxTop + 80, -1);
    setDrawColour(1);
    drawText(353, BoxTop + 80, goOnAction);
    bool retry = false;
    for (;;) {
        uint8_t c = readWholeKey();
        if (c == 'R' || c == 'r') {
            retry = true;
            break;
        }
        if (c == keys::Enter) break;
    }
    graph::PutImage(SavedLeft, SavedTop, workImage, graph::CopyPut);
    return retry;
}

}  // namespace

RecordKept keepAttemptRecord(const AttemptRecord& record) {
    RecordText csv;
    formatRecord(record, csv);
    RecordName name;
    recordName(record, dos::randomNumber(), name);
    Failure failure;
    RecordKept kept = RecordKept::InResults;
    bool nameTried = false;
    for (;;) {
        if (storeInResults(csv, name, nameTried, record, failure)) break;
        if (askRetryOrGoOn(failure)) continue;
        kept = storePending(csv, name, failure) ? RecordKept::Pending : RecordKept::Lost;
        break;
    }
    drawKeptLine(kept);
    return kept;
}

int sendPendingRecords() {
    char results[dos::MaxFolderPath + 1], pending[dos::MaxFolderPath + 1];
    if (dos::resultsPlace(results) != dos::ResultsPlace::Folder) return 0;
    if (dos::pendingFolder(pending, false) != 0) return 0;
    std::vector<std::string> names;
    if (dos::listFolder(pending, names) != 0) return 0;
    int moved = 0;
    for (const std::string& name : names) {
        criticalError.occurred = false;
        if (dos::moveNew(pending, name.c_str(), results) == 0) ++moved;
    }
    criticalError.occurred = false;
    return moved;
}
