// sheet: tests kept in a spreadsheet, one question a row (the question, its
// options, the answer), read from CSV (csv.cpp) or from an xlsx workbook's
// first sheet (xlsx.cpp), to records of the program's test format.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "fault.h"
#include "messages.h"

namespace tst {

// One row of a sheet: its number from 1 as the spreadsheet program shows it,
// and its cells in UTF-8 from column A on (an empty string for an empty cell).
struct SheetRow {
    std::size_t number = 0;
    std::vector<std::string> cells;
};

// Rows to records.  Without a header row the columns are the question, then
// its options, then the answer (the last filled cell); a header row of a
// known template (one of the first rows, every cell a column the tool knows)
// says where each is instead.  The answer is a letter A-E or ก-จ, the
// option's number, or the option's text.  Faults name a cell ("B7").
bool convertSheet(const std::vector<SheetRow>& rows, std::string& codes, Fault& fault, Language language);

// CSV in UTF-8 or Windows-874, RFC 4180 quoting, fields separated by commas,
// semicolons or tabs (whichever splits every row into a question and at
// least three options).
bool convertCsv(std::string_view bytes, std::string& codes, Fault& fault, Language language);
bool looksLikeCsv(std::string_view fileName, std::string_view bytes);

// The first sheet of an xlsx workbook.  In a build without libzip and
// libxml2 (the page's) it refuses every file with Msg::XlsxNotInPage.
bool convertXlsx(std::string_view bytes, std::string& codes, Fault& fault, Language language);
bool looksLikeXlsx(std::string_view fileName, std::string_view bytes);

}  // namespace tst
