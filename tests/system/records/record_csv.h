// Reading an attempt's record back, as a teacher's spreadsheet would: the
// checks that make it whole, and its fields by column name.
#pragma once

#include <map>
#include <string>
#include <vector>

// Turns a record's raw bytes into a map from column name to value. readRecord checks the framing,
// has csvFields split both rows, pairs them by position, then checks format and column count. The
// first failed check sets error and ends the reading; fields may already be filled by then, so
// error alone tells whether the record is whole.
struct ReadRecord {
    std::string error;  // empty when the record is whole
    std::map<std::string, std::string> fields;
    // An unknown column throws std::out_of_range instead of reading as empty.
    const std::string& operator[](const std::string& column) const { return fields.at(column); }
};

// RFC 4180 fields of one line (without its CR LF).
inline std::vector<std::string> csvFields(const std::string& line) {
    // Starting with one field makes an empty line one empty field, and "a," two.
    std::vector<std::string> out(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quoted) {
            // A doubled quote stands for one: "a""b" reads as a"b. Skipping the second keeps it
            // from closing the field.
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                out.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                out.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

inline ReadRecord readRecord(const std::string& bytes) {
    ReadRecord r;
    if (bytes.rfind("\xEF\xBB\xBF", 0) != 0) return r.error = "no byte-order mark", r;
    std::size_t first = bytes.find("\r\n");
    if (first == std::string::npos) return r.error = "no header row", r;
    std::size_t second = bytes.find("\r\n", first + 2);
    if (second == std::string::npos) return r.error = "no data row", r;
    if (second + 2 != bytes.size()) return r.error = "something after the data row", r;
    // Skips the three-byte mark, which would otherwise stick to the first column's name.
    std::vector<std::string> header = csvFields(bytes.substr(3, first - 3));
    std::vector<std::string> row = csvFields(bytes.substr(first + 2, second - first - 2));
    if (header.size() != row.size()) return r.error = "the rows differ in length", r;
    for (std::size_t i = 0; i < header.size(); ++i) r.fields[header[i]] = row[i];
    if (r.fields["format"] != "khosop-attempt/1") return r.error = "not of the format", r;
    // Two questions, for example, need 12 + 3 * 2 = 18 columns.
    if (header.size() != 12 + 3 * std::stoul(r.fields["questions"])) return r.error = "columns for another count", r;
    return r;
}
