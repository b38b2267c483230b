// import: the formats `khosop-tst import` reads, each one row of a table: the
// name --from takes, a sniffer that tells the format from a file's name and
// content, and the converter.  Adding a format is adding its row.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "fault.h"
#include "messages.h"

namespace tst {

// An importer: the input's bytes in, records of the program's test format out
// (laid out by layout.h), or false at the first fault with its place.
using Converter = bool (*)(std::string_view bytes, std::string& codes, Fault& fault, Language language);

struct ImportFormat {
    std::string_view name;  // as --from names it
    // Whether the file is surely of this format; sniffers are asked in the
    // table's order, the first that says yes picks the format.
    bool (*sniff)(std::string_view fileName, std::string_view bytes);
    Converter convert;
};

std::span<const ImportFormat> importFormats();

// The format --from names, or nullptr.
const ImportFormat* importFormatNamed(std::string_view name);

// The format the first sniffer that knows the file finds, or nullptr.
const ImportFormat* importFormatOf(std::string_view fileName, std::string_view bytes);

// The names of the formats, "aiken, csv, ...", for the messages.
std::string importFormatNames();

// Whether a file name ends with `suffix`, letters of either case.
bool nameEndsWith(std::string_view fileName, std::string_view suffix);

// A text of a teacher's file as UTF-8: UTF-8 (a BOM dropped) as it is, or
// Windows-874 / TIS-620 (what a Thai spreadsheet program or editor writes
// by default) decoded with iconv.  Refused: a file with a NUL byte or bytes
// of neither encoding (Msg::ImportBinary), one that decodes from Windows-874
// to Thai no one writes (a mark or vowel with no letter under it: a file in
// some other encoding, Msg::ImportEncoding).
bool decodeTeacherText(std::string_view bytes, std::string& utf8, Fault& fault);

// The name of a spreadsheet cell: column from 0 ("A", ..., "Z", "AA"), row from 1.
std::string cellName(std::size_t column, std::size_t row);

}  // namespace tst
