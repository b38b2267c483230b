// Keeping the records of attempts: into the results folder when the report
// is drawn, or, when the folder cannot take it, at this station until it can.
#pragma once

#include <cstdint>

#include "dos.h"
#include "records/attempt_record.h"
#include "ui/font.h"
#include "ui/text.h"

// How the record of the attempt just reported was kept.
enum class RecordKept : uint8_t {
    InResults,  // in the results folder
    Pending,    // in the station's pending folder, to be moved later
    Lost,       // neither folder could take it
};

// Writes the record into the results folder and says on the report, in one
// line, whether it was kept.  When it was not, a box over the report says
// why and offers to try again (R) or to go on (Enter), which keeps it in the
// station's pending folder.
RecordKept keepAttemptRecord(const AttemptRecord& record);

// Moves the records that wait in the station's pending folder into the
// results folder, when recording is on and the folder is there; those it
// cannot take stay for the next time.  The number moved.
int sendPendingRecords();

// The report's line under its Enter key, centred: in colour 10 when the
// record is in the results folder, 14 when it waits at the station, 12 when
// it was lost.
inline constexpr int16_t KeptLineY = 305;
TextView keptLineText(RecordKept kept);

// Why the results folder did not take a record: its place, or the file
// service's I/O result there.
using FailureReason = FixedString<MaxTextCodes>;
FailureReason failureReason(dos::ResultsPlace place, int code);
// The box that offers R or Enter, the reason centred in it at ReasonY.
inline constexpr int16_t RetryBoxLeft = 100, RetryBoxTop = 140, RetryBoxRight = 540, RetryBoxBottom = 262;
inline constexpr int16_t ReasonY = 188;
