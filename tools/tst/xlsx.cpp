// The first sheet of an xlsx workbook read with libzip and libxml2, or, in a
// build without them (the page's), a refusal that says so.
#include <cstdint>
#include <string>
#include <vector>

#include "import.h"
#include "sheet.h"

#ifdef KHOSOP_TST_XML
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <zip.h>

#include <map>
#include <memory>
#endif

namespace tst {

// By its name, or a zip whose directory (names stored as they are) holds the
// workbook's part: other zips (a QTI package, a document) are left to others.
bool looksLikeXlsx(std::string_view fileName, std::string_view bytes) {
    // The name alone is enough here, whatever the bytes are; convertXlsx still has to open them
    // and refuses a file that is no zip.
    if (nameEndsWith(fileName, ".xlsx")) return true;
    // The length 4 is spelled out for the signature, and substr clamps to the view, so input
    // shorter than four bytes just compares unequal.
    return bytes.substr(0, 4) == std::string_view("PK\x03\x04", 4) &&
           bytes.find("xl/workbook.xml") != std::string_view::npos;
}

#ifndef KHOSOP_TST_XML

bool convertXlsx(std::string_view, std::string& codes, Fault& fault, Language) {
    // Cleared in both builds before anything can fail, so a refused file never leaves text from an
    // earlier call in codes.
    codes.clear();
    fault = {0, 0, {}, Msg::XlsxNotInPage, {}};
    return false;
}

#else

namespace {

// What an entry may expand to, and all of the workbook's entries together:
// past these the workbook is refused from the sizes its zip declares, and
// an entry that holds more than it declared is refused while it is read.
constexpr zip_uint64_t MaxEntryBytes = 16u << 20;
// This is 67108864 bytes, four entries at the 16777216 cap: five such entries each pass the first
// limit and are refused by this one.
constexpr zip_uint64_t MaxWorkbookBytes = 64u << 20;
// The widest and longest sheet a spreadsheet program makes.
constexpr std::size_t MaxColumns = 16384, MaxRows = 1048576;

// The archive is opened read-only, so there is nothing to write back; zip_discard frees the handle
// and the source it took over.
struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
// Frees the whole tree, so node pointers taken from a Doc are good only while that Doc lives.
struct DocFreer {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using Doc = std::unique_ptr<xmlDoc, DocFreer>;

// Fills the fault and returns false, so a caller can refuse in one statement with return
// fail(...). The place is told by where, an entry name, a cell or nothing, and the two leading
// numbers stay 0.
bool fail(Fault& fault, std::string where, Msg msg, std::vector<std::string> args = {}) {
    fault = {0, 0, std::move(where), msg, std::move(args)};
    return false;
}

// Owns the open archive and hands out its entries by name. The unique_ptr makes it movable but not
// copyable, so the archive is closed once.
class Workbook {
public:
    // Takes ownership: the caller must not close or discard zip afterwards.
    explicit Workbook(zip_t* zip) : zip_(zip) {}

    // Flags of 0 ask for an exact match, letter case included; a missing name gives -1.
    bool has(const std::string& name) const { return zip_name_locate(zip_.get(), name.c_str(), 0) >= 0; }

    // The entry whole, refused past its declared size or the cap.
    bool read(const std::string& name, std::string& bytes, Fault& fault) const {
        zip_stat_t st;
        zip_stat_init(&st);
        // An entry whose size is not known is refused, because the limit on reading below rests on
        // that size.
        if (zip_stat(zip_.get(), name.c_str(), 0, &st) != 0 || (st.valid & ZIP_STAT_SIZE) == 0)
            return fail(fault, name, Msg::XlsxBadZip, {zip_strerror(zip_.get())});
        if (st.size > MaxEntryBytes)
            return fail(fault, name, Msg::XlsxTooBig, {std::to_string(st.size), std::to_string(MaxEntryBytes)});
        std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen(zip_.get(), name.c_str(), 0));
        if (!file) return fail(fault, name, Msg::XlsxBadZip, {zip_strerror(zip_.get())});
        bytes.clear();
        char chunk[16384];
        while (true) {
            const zip_int64_t got = zip_fread(file.get(), chunk, sizeof chunk);
            if (got < 0) return fail(fault, name, Msg::XlsxBadZip, {zip_file_strerror(file.get())});
            if (got == 0) break;
            bytes.append(chunk, static_cast<std::size_t>(got));
            // Checked after each chunk, so an entry that expands past its declaration is dropped
            // at most one chunk (16384 bytes) beyond it. An entry that turns out shorter is
            // accepted here.
            if (bytes.size() > st.size) return fail(fault, name, Msg::XlsxPastDeclared, {std::to_string(st.size)});
        }
        return true;
    }

    zip_t* zip() const { return zip_.get(); }

private:
    std::unique_ptr<zip_t, ZipCloser> zip_;
};

// An entry's XML: no DOCTYPE (so no entity of any kind), nothing from the
// network, libxml2's limits on sizes and depth kept.
bool parseXml(const Workbook& book, const std::string& name, Doc& doc, Fault& fault) {
    std::string bytes;
    if (!book.read(name, bytes, fault)) return false;
    // A plain search of the bytes before the parser sees them; it also refuses a part that has
    // these words only inside a comment or CDATA.
    if (bytes.find("<!DOCTYPE") != std::string::npos || bytes.find("<!ENTITY") != std::string::npos)
        return fail(fault, name, Msg::XlsxDoctype);
    // The cast to int cannot overflow, since read() lets through no more than MaxEntryBytes. The
    // tree keeps its own copies of the text, so bytes may go when this function returns.
    doc.reset(xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), name.c_str(), nullptr,
                            XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc) {
        // libxml2 ends its messages with a newline, which is trimmed so that the text fits inside
        // the fault's own message.
        const xmlError* e = xmlGetLastError();
        std::string why = e != nullptr && e->message != nullptr ? e->message : "";
        while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
        return fail(fault, name, Msg::XlsxBadXml, {why});
    }
    // The byte search does not match a DOCTYPE in another encoding such as UTF-16, so the parsed
    // document is asked as well.
    if (doc->intSubset != nullptr || doc->extSubset != nullptr) return fail(fault, name, Msg::XlsxDoctype);
    return true;
}

// libxml2 keeps the prefix apart from the name, so "row" matches both <row> and <x:row>. The type
// test passes over the blanks and comments between elements.
bool named(const xmlNode* n, const char* name) {
    return n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

const xmlNode* child(const xmlNode* n, const char* name) {
    for (const xmlNode* c = n->children; c != nullptr; c = c->next)
        if (named(c, name)) return c;
    return nullptr;
}

// A missing attribute and an empty one both give "", which readRows takes as not given. Names are
// compared without their prefix, so "id" finds r:id.
std::string attribute(const xmlNode* n, const char* name) {
    for (const xmlAttr* a = n->properties; a != nullptr; a = a->next)
        if (xmlStrcmp(a->name, reinterpret_cast<const xmlChar*>(name)) == 0 && a->children != nullptr &&
            a->children->content != nullptr)
            return reinterpret_cast<const char*>(a->children->content);
    return {};
}

// The text of <t> elements under n, leaving out phonetic runs (<rPh>).
void appendText(const xmlNode* n, std::string& out) {
    // Rich text splits one string over several runs, so it descends and joins them in order:
    // <si><r><t>ab</t></r><r><t>c</t></r></si> gives "abc".
    for (const xmlNode* c = n->children; c != nullptr; c = c->next) {
        if (named(c, "rPh")) continue;
        if (named(c, "t")) {
            for (const xmlNode* t = c->children; t != nullptr; t = t->next)
                if ((t->type == XML_TEXT_NODE || t->type == XML_CDATA_SECTION_NODE) && t->content != nullptr)
                    out += reinterpret_cast<const char*>(t->content);
        } else if (c->type == XML_ELEMENT_NODE) {
            appendText(c, out);
        }
    }
}

std::string textOf(const xmlNode* n) {
    std::string s;
    for (const xmlNode* t = n->children; t != nullptr; t = t->next)
        if ((t->type == XML_TEXT_NODE || t->type == XML_CDATA_SECTION_NODE) && t->content != nullptr)
            s += reinterpret_cast<const char*>(t->content);
    return s;
}

// "B7" to column 1 and row 7.
bool parseRef(const std::string& ref, std::size_t& column, std::size_t& row) {
    // Letters are digits in base 26 with A as 1: "AA1" gives 1 * 26 + 1 = 27, stored as column 26.
    // Columns come out from 0 and rows from 1, and the outputs are left alone when the reference
    // is refused.
    std::size_t i = 0, c = 0, r = 0;
    // Stopping once c passes MaxColumns keeps a long run of letters from overflowing; the range
    // test below then refuses it. "XFD" is 16384, the last column accepted. The row loop is
    // bounded the same way.
    while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z' && c <= MaxColumns)
        c = c * 26 + static_cast<std::size_t>(ref[i++] - 'A' + 1);
    const std::size_t digits = i;
    while (i < ref.size() && ref[i] >= '0' && ref[i] <= '9' && r <= MaxRows)
        r = r * 10 + static_cast<std::size_t>(ref[i++] - '0');
    if (c == 0 || c > MaxColumns || i == digits || i != ref.size() || r == 0 || r > MaxRows) return false;
    column = c - 1;
    row = r;
    return true;
}

// The path of a relationship's target, from the folder of the part that names it.
std::string resolve(const std::string& folder, const std::string& target) {
    // Names in the zip have no leading slash, so "/xl/worksheets/sheet1.xml" only loses it, while
    // "worksheets/sheet1.xml" gets the folder "xl/" in front.
    if (!target.empty() && target[0] == '/') return target.substr(1);
    return folder + target;
}

// Relationship targets by id, from a part's .rels.
std::map<std::string, std::pair<std::string, std::string>> relationships(const xmlDoc* rels) {
    // Each value is the target, then the type. A repeated Id keeps the later entry, and a document
    // without a root gives an empty map.
    std::map<std::string, std::pair<std::string, std::string>> byId;
    const xmlNode* root = xmlDocGetRootElement(rels);
    if (root == nullptr) return byId;
    for (const xmlNode* r = root->children; r != nullptr; r = r->next)
        if (named(r, "Relationship")) byId[attribute(r, "Id")] = {attribute(r, "Target"), attribute(r, "Type")};
    return byId;
}

// The length is compared first because the subtraction would wrap round for an s shorter than
// tail.
bool endsWith(const std::string& s, std::string_view tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Finds the first sheet through the workbook and its relationships, loads the shared strings its
// cells point into, then walks the rows. It stops at the first fault, and the Docs are declared up
// front so that nodes such as first stay valid throughout.
bool readRows(const Workbook& book, std::vector<SheetRow>& rows, Fault& fault) {
    Doc workbook, rels, sheet, strings;
    const std::string workbookName = "xl/workbook.xml";
    if (!parseXml(book, workbookName, workbook, fault)) return false;
    const xmlNode* root = xmlDocGetRootElement(workbook.get());
    const xmlNode* sheets = root != nullptr ? child(root, "sheets") : nullptr;
    const xmlNode* first = sheets != nullptr ? child(sheets, "sheet") : nullptr;
    if (first == nullptr) return fail(fault, workbookName, Msg::XlsxNoSheet);

    // The first sheet and the shared strings, where the workbook's relationships put them.
    std::string sheetName = "xl/worksheets/sheet1.xml", stringsName = "xl/sharedStrings.xml";
    const std::string relsName = "xl/_rels/workbook.xml.rels";
    if (book.has(relsName)) {
        if (!parseXml(book, relsName, rels, fault)) return false;
        const auto byId = relationships(rels.get());
        // The usual names set above stand when the relationships part is missing or lacks this id.
        if (auto it = byId.find(attribute(first, "id")); it != byId.end()) sheetName = resolve("xl/", it->second.first);
        // The type is a long URI whose beginning differs between the two flavours of the format,
        // so only its last segment is compared.
        for (const auto& [id, target] : byId)
            if (endsWith(target.second, "/sharedStrings")) stringsName = resolve("xl/", target.first);
    }
    if (!book.has(sheetName)) return fail(fault, sheetName, Msg::XlsxNotXlsx, {sheetName});

    std::vector<std::string> shared;
    // A workbook may have no shared strings; shared then stays empty and any cell of type "s" is
    // refused below.
    if (book.has(stringsName)) {
        if (!parseXml(book, stringsName, strings, fault)) return false;
        if (const xmlNode* sst = xmlDocGetRootElement(strings.get()))
            for (const xmlNode* si = sst->children; si != nullptr; si = si->next)
                if (named(si, "si")) appendText(si, shared.emplace_back());
    }

    if (!parseXml(book, sheetName, sheet, fault)) return false;
    const xmlNode* worksheet = xmlDocGetRootElement(sheet.get());
    if (worksheet == nullptr) return fail(fault, sheetName, Msg::XlsxNoSheet);
    // One merged range is enough to refuse the sheet, and the fault names the first, such as
    // "B2:B4".
    if (const xmlNode* merged = child(worksheet, "mergeCells"))
        if (const xmlNode* m = child(merged, "mergeCell")) return fail(fault, attribute(m, "ref"), Msg::XlsxMerged);
    const xmlNode* data = child(worksheet, "sheetData");
    // No cell data is not a fault here; convertSheet gets an empty list of rows.
    if (data == nullptr) return true;
    std::size_t rowNumber = 0;
    for (const xmlNode* r = data->children; r != nullptr; r = r->next) {
        if (!named(r, "row")) continue;
        const std::string number = attribute(r, "r");
        std::size_t column = 0;
        // A row without a number follows the one before: after row 3 it is row 4. A number that is
        // given goes through parseRef behind a dummy column, "12" as "A12", to get the same range
        // check.
        if (number.empty()) ++rowNumber;
        else if (!parseRef("A" + number, column, rowNumber))
            return fail(fault, sheetName, Msg::XlsxBadXml, {"row " + number});
        SheetRow row{rowNumber, {}};
        std::size_t next = 0;
        for (const xmlNode* c = r->children; c != nullptr; c = c->next) {
            if (!named(c, "c")) continue;
            const std::string ref = attribute(c, "r");
            // A cell without a reference stands right after the previous one: following C2 (column
            // 2) it lands in column 3, D. parseRef replaces this default when there is a
            // reference.
            std::size_t at = next, atRow = rowNumber;
            if (!ref.empty() && !parseRef(ref, at, atRow)) return fail(fault, sheetName, Msg::XlsxBadXml, {ref});
            const std::string place = cellName(at, rowNumber);
            next = at + 1;
            const std::string type = attribute(c, "t");
            const xmlNode* v = child(c, "v");
            std::string value;
            if (type == "inlineStr") {
                if (const xmlNode* is = child(c, "is")) appendText(is, value);
            } else if (v == nullptr) {
                // Formulas are not computed here, so one saved without its result is refused
                // rather than read as blank. A cell with neither value nor formula stays an empty
                // string.
                if (child(c, "f") != nullptr) return fail(fault, place, Msg::XlsxNoCachedValue);
            } else if (type == "e") {
                return fail(fault, place, Msg::XlsxErrorValue, {textOf(v)});
            } else if (type == "s") {
                const std::string index = textOf(v);
                std::size_t k = 0, used = 0;
                try {
                    k = std::stoul(index, &used);
                } catch (const std::exception&) {
                    used = 0;
                }
                // The whole text must be a number within the list: "12x" uses 2 of 3 characters
                // and is refused, as is "-1", which stoul wraps to a huge value.
                if (used == 0 || used != index.size() || k >= shared.size())
                    return fail(fault, place, Msg::XlsxBadXml, {"shared string " + index});
                value = shared[k];
            } else if (type == "b") {
                value = textOf(v) == "1" ? "TRUE" : "FALSE";
            } else {
                // Numbers and formula results are taken as the file stores them, without the
                // cell's display format.
                value = textOf(v);
            }
            // Files leave out empty cells, so the gap is filled: A1 followed by D1 makes four
            // cells, B and C empty.
            if (at >= row.cells.size()) row.cells.resize(at + 1);
            row.cells[at] = std::move(value);
        }
        rows.push_back(std::move(row));
    }
    return true;
}

}  // namespace

bool convertXlsx(std::string_view bytes, std::string& codes, Fault& fault, Language language) {
    codes.clear();
    if (bytes.empty()) return fail(fault, {}, Msg::ImportEmpty);
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves the buffer with the caller: libzip neither copies nor frees it, so bytes must
    // outlive the archive, which book closes on return.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (source == nullptr) {
        zip_error_fini(&error);
        return fail(fault, {}, Msg::OutOfMemory);
    }
    zip_t* zip = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (zip == nullptr) {
        // A successful open takes over the source; after a failed one it is still ours to free.
        zip_source_free(source);
        // Copied before zip_error_fini, which releases the message's storage.
        std::string why = zip_error_strerror(&error);
        zip_error_fini(&error);
        return fail(fault, {}, Msg::XlsxBadZip, {why});
    }
    zip_error_fini(&error);
    // From here on every return closes the archive through book.
    const Workbook book(zip);
    // The sizes the zip declares, before anything is expanded.
    zip_uint64_t total = 0;
    const zip_int64_t entries = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < entries; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // An entry without a known size adds nothing to the total, but read() refuses it if it is
        // ever asked for.
        if (zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &st) != 0 || (st.valid & ZIP_STAT_SIZE) == 0) continue;
        const std::string name = (st.valid & ZIP_STAT_NAME) != 0 ? st.name : "";
        if (st.size > MaxEntryBytes)
            return fail(fault, name, Msg::XlsxTooBig, {std::to_string(st.size), std::to_string(MaxEntryBytes)});
        // The sum cannot overflow: each size is at most MaxEntryBytes, and the loop ends as soon
        // as the total passes its own limit.
        total += st.size;
        if (total > MaxWorkbookBytes)
            return fail(fault, name, Msg::XlsxTooBig, {std::to_string(total), std::to_string(MaxWorkbookBytes)});
    }
    // Tells a sound zip that is no workbook from a damaged one, which failed to open above.
    if (!book.has("xl/workbook.xml")) return fail(fault, {}, Msg::XlsxNotXlsx, {"xl/workbook.xml"});
    std::vector<SheetRow> rows;
    if (!readRows(book, rows, fault)) return false;
    return convertSheet(rows, codes, fault, language);
}

#endif

}  // namespace tst
