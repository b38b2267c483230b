/*
 * Writes multiple-choice questions as a QTI package, a zip with a manifest and one XML file for
 * each question, and reads such packages back into the program's records. qtiPackageOf builds the
 * texts first and then the zip in memory; convertQti goes from the manifest to each item it lists
 * and hands the questions found to appendQuestion. The two directions share the manifest's name,
 * the label classes and the underline switch, so a change to one of these touches both. Reading
 * limits what is unpacked, and a fault names the entry inside the package where there is one.
 */
#include "qti.h"

#include <zip.h>

#include <cstdio>
#include <memory>

#include "ui/charset.h"
#include "xml_read.h"

namespace tst {

namespace {

constexpr std::string_view Manifest = "imsmanifest.xml";
// What a package may unpack to, each entry and all together: far more than
// 50 questions take, far less than a zip bomb would make.
constexpr zip_uint64_t MaxEntryBytes = 16u << 20;
// The total covers the manifest and the items together, and an entry listed twice counts twice.
// The shifts give 16 and 64 MiB.
constexpr zip_uint64_t MaxUnpackedBytes = 64u << 20;
constexpr uint8_t Underline = charset::UnderlineSwitch;

// The label classes of the markers, in the order of MarkerKind.
constexpr std::string_view labelClasses[] = {"qti-labels-upper-alpha", "qti-labels-lower-alpha", "qti-labels-decimal",
                                             "qti-labels-thai"};

// The manifest and the zip both take item names from here, which is what makes each href find its
// entry. Question 7 is items/item007.xml.
std::string itemName(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "items/item%03d.xml", n);
    return name;
}

// A paragraph as XML text, the underline switch as a span.
std::string inlineOf(std::string_view p) {
    std::string out;
    bool open = false;
    std::size_t from = 0;
    // Runs one step past the end, so that the piece after the last switch is written by the same
    // code as the others.
    for (std::size_t i = 0; i <= p.size(); ++i) {
        if (i < p.size() && static_cast<uint8_t>(p[i]) != Underline) continue;
        out += xmlEscaped(p.substr(from, i - from));
        // Each switch flips between opening and closing: a, switch, b, switch, c becomes a<span
        // class="underline">b</span>c.
        if (i < p.size()) out += open ? "</span>" : "<span class=\"underline\">";
        open = i < p.size() ? !open : open;
        from = i + 1;
    }
    // A paragraph may end with the underline still on; without this the item would not be
    // well-formed XML.
    if (open) out += "</span>";
    return out;
}

std::string itemOf(const ChoiceQuestion& q, int n) {
    const std::string id = "item" + std::to_string(n);
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<assessmentItem xmlns=\"http://www.imsglobal.org/xsd/imsqti_v2p1\" identifier=\"" + id + "\" title=\"" +
           std::to_string(n) + "\" adaptive=\"false\" timeDependent=\"false\">\n";
    out += "  <responseDeclaration identifier=\"RESPONSE\" cardinality=\"single\" baseType=\"identifier\">\n";
    // The place becomes a letter, 0 to A and 2 to C, by the same rule that names the choices
    // below. The two must agree or no choice would be the right one.
    out += "    <correctResponse>\n      <value>" + std::string(1, static_cast<char>('A' + q.right)) +
           "</value>\n    </correctResponse>\n  </responseDeclaration>\n";
    out += "  <outcomeDeclaration identifier=\"SCORE\" cardinality=\"single\" baseType=\"float\"/>\n";
    out += "  <itemBody>\n";
    for (const std::string& p : q.text) out += "    <p>" + inlineOf(p) + "</p>\n";
    // The markers must have been set by now, as the optional is read without a test. Their value
    // indexes labelClasses, so that table must keep the order of MarkerKind.
    out += "    <choiceInteraction responseIdentifier=\"RESPONSE\" shuffle=\"false\" maxChoices=\"1\" class=\"" +
           std::string(labelClasses[static_cast<int>(*q.markers)]) + "\">\n";
    for (std::size_t i = 0; i < q.options.size(); ++i)
        out += "      <simpleChoice identifier=\"" + std::string(1, static_cast<char>('A' + i)) + "\">" +
               inlineOf(q.options[i]) + "</simpleChoice>\n";
    out += "    </choiceInteraction>\n  </itemBody>\n";
    // The standard template works on the names RESPONSE and SCORE, so the declarations above
    // cannot be renamed alone.
    out +=
        "  <responseProcessing template=\"http://www.imsglobal.org/question/qti_v2p1/rptemplates/match_correct\"/>\n";
    return out + "</assessmentItem>\n";
}

// The type given to each resource begins with "imsqti_item", the prefix by which convertQti picks
// out the items.
std::string manifestOf(std::size_t count) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<manifest xmlns=\"http://www.imsglobal.org/xsd/imscp_v1p1\" identifier=\"khosop-test\">\n";
    out += "  <organizations/>\n  <resources>\n";
    for (std::size_t n = 1; n <= count; ++n) {
        const std::string name = itemName(static_cast<int>(n));
        out += "    <resource identifier=\"item" + std::to_string(n) + "\" type=\"imsqti_item_xmlv2p1\" href=\"" +
               name + "\">\n      <file href=\"" + name + "\"/>\n    </resource>\n";
    }
    return out + "  </resources>\n</manifest>\n";
}

// Drops an archive without writing it, the right end for one only read and for one abandoned
// halfway. After a successful zip_close the pointer has to be released first.
struct ZipClose {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct SourceFree {
    void operator()(zip_source_t* s) const { zip_source_free(s); }
};

// An entry's bytes, or false.
bool readEntry(zip_t* archive, const std::string& name, std::string& bytes, zip_uint64_t& unpacked) {
    zip_stat_t st;
    zip_stat_init(&st);
    // The declared size is tested before any memory is taken, and an entry without one is refused.
    // The running total stays at or below MaxUnpackedBytes, so adding an entry of at most 16 MiB
    // cannot overflow.
    if (zip_stat(archive, name.c_str(), 0, &st) != 0 || (st.valid & ZIP_STAT_SIZE) == 0 || st.size > MaxEntryBytes ||
        unpacked + st.size > MaxUnpackedBytes)
        return false;
    unpacked += st.size;
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(zip_fopen(archive, name.c_str(), 0), zip_fclose);
    if (!file) return false;
    bytes.assign(static_cast<std::size_t>(st.size), '\0');  // at most MaxEntryBytes
    zip_uint64_t got = 0;
    // One zip_fread may return less than was asked for, hence the loop. An entry that ends before
    // its declared size is a failure, not a shorter text.
    while (got < st.size) {
        const zip_int64_t n = zip_fread(file.get(), bytes.data() + got, st.size - got);
        if (n <= 0) return false;
        got += static_cast<zip_uint64_t>(n);
    }
    return true;
}

// A paragraph element's text, a span of class "underline" between switches.
std::string inlineText(const xmlNode* node) {
    // The reverse of inlineOf. Line breaks and tabs become spaces, because in XML they are mostly
    // layout, and elements other than the underline span lose their tags but keep their text.
    std::string out;
    for (const xmlNode* c = node->children; c != nullptr; c = c->next) {
        if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content != nullptr) {
            for (const char* s = reinterpret_cast<const char*>(c->content); *s != '\0'; ++s)
                out += (*s == '\n' || *s == '\r' || *s == '\t') ? ' ' : *s;
        } else if (c->type == XML_ELEMENT_NODE) {
            const bool underline = isElement(c, "span") && attributeOf(c, "class") == "underline";
            if (underline) out += static_cast<char>(Underline);
            out += inlineText(c);
            if (underline) out += static_cast<char>(Underline);
        }
    }
    return out;
}

// Only spaces need removing, since inlineText has already turned tabs and line breaks into spaces.
std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    return s.substr(i);
}

}  // namespace

bool qtiPackageOf(const std::vector<ExportedQuestion>& questions, std::string& zipBytes, Fault& fault) {
    zip_error_t error;
    zip_error_init(&error);
    std::unique_ptr<zip_source_t, SourceFree> buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
    // The reason is copied into the fault before zip_error_fini frees the error, which may own
    // that text. The lambda returns false so that callers can leave with it.
    auto failed = [&](const char* why) {
        fault = {0, 0, {}, Msg::ZipBad, {why}};
        zip_error_fini(&error);
        return false;
    };
    if (!buffer) return failed(zip_error_strerror(&error));
    // The archive takes over one reference to the buffer and gives it up when closed. This second
    // one keeps the buffer alive so that the finished zip can be read out of it.
    zip_source_keep(buffer.get());
    std::unique_ptr<zip_t, ZipClose> archive(zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error));
    if (!archive) {
        // When opening fails the archive has not taken its reference, so the extra one is given
        // back here and the unique_ptr gives back the other.
        zip_source_free(buffer.get());
        return failed(zip_error_strerror(&error));
    }
    // libzip does not copy these texts and reads them only in zip_close, so the vector must be
    // complete before the first source is made and stay unchanged until then.
    std::vector<std::pair<std::string, std::string>> entries{{std::string(Manifest), manifestOf(questions.size())}};
    for (std::size_t n = 1; n <= questions.size(); ++n)
        entries.emplace_back(itemName(static_cast<int>(n)), itemOf(questions[n - 1].question, static_cast<int>(n)));
    for (const auto& [name, text] : entries) {
        zip_source_t* s = zip_source_buffer(archive.get(), text.data(), text.size(), 0);
        if (s == nullptr) return failed(zip_strerror(archive.get()));
        const zip_int64_t index = zip_file_add(archive.get(), name.c_str(), s, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // zip_file_add takes the source over only when it succeeds; after a failure it is
            // still ours to free.
            zip_source_free(s);
            return failed(zip_strerror(archive.get()));
        }
        // A fixed time, so that the same test makes the same package.
        zip_file_set_mtime(archive.get(), static_cast<zip_uint64_t>(index), 315532800, 0);
    }
    // The zip is actually written here. If that fails the archive is still open, and the
    // unique_ptr discards it.
    if (zip_close(archive.get()) != 0) return failed(zip_strerror(archive.get()));
    // A successful zip_close has freed the handle, so it must be let go or the deleter would
    // discard it a second time.
    static_cast<void>(archive.release());
    zip_source_t* src = buffer.get();
    if (zip_source_open(src) != 0) return failed("cannot read the package back");
    // The size is found by seeking to the end, then the position goes back to the start for the
    // read.
    zip_source_seek(src, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(src);
    zip_source_seek(src, 0, SEEK_SET);
    zipBytes.assign(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
    const zip_int64_t read = zip_source_read(src, zipBytes.data(), zipBytes.size());
    zip_source_close(src);
    if (read != size) return failed("cannot read the package back");
    zip_error_fini(&error);
    return true;
}

bool convertQti(std::string_view zipBytes, std::string& codes, Fault& fault, Language language) {
    codes.clear();
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* src = zip_source_buffer_create(zipBytes.data(), zipBytes.size(), 0, &error);
    std::unique_ptr<zip_t, ZipClose> archive(src != nullptr ? zip_open_from_source(src, ZIP_RDONLY, &error) : nullptr);
    if (!archive) {
        // A failed open leaves the source with the caller; after a successful one the archive
        // frees it.
        if (src != nullptr) zip_source_free(src);
        fault = {0, 0, {}, Msg::ZipBad, {zip_error_strerror(&error)}};
        zip_error_fini(&error);
        return false;
    }
    zip_error_fini(&error);
    std::string manifestBytes;
    // One total for the whole package, passed to each readEntry call.
    zip_uint64_t unpacked = 0;
    if (!readEntry(archive.get(), std::string(Manifest), manifestBytes, unpacked)) {
        fault = {0, 0, {}, Msg::ZipNoEntry, {std::string(Manifest)}};
        return false;
    }
    XmlDocument manifest = parseXml(manifestBytes, std::string(Manifest), fault);
    if (!manifest) {
        // The line belongs to an entry inside the zip, not to the file the user named, so it moves
        // into where, as in "imsmanifest.xml:12", and line is zeroed.
        if (fault.line > 0) fault.where = std::string(Manifest) + ':' + std::to_string(fault.line);
        fault.line = 0;
        return false;
    }
    const xmlNode* root = xmlDocGetRootElement(manifest.get());
    if (!isElement(root, "manifest")) {
        fault = {0,
                 0,
                 std::string(Manifest),
                 Msg::XmlNotRoot,
                 {root != nullptr ? reinterpret_cast<const char*>(root->name) : "", "manifest"}};
        return false;
    }
    // place counts the items listed, count the questions taken. Of ten items with three skipped,
    // place ends at 10 and count at 7.
    int count = 0, place = 0;
    for (const xmlNode* resource : childElements(firstChild(root, "resources"), "resource")) {
        if (attributeOf(resource, "type").rfind("imsqti_item", 0) != 0) continue;
        ++place;
        const std::string href = attributeOf(resource, "href");
        std::string bytes;
        if (!readEntry(archive.get(), href, bytes, unpacked)) {
            fault = {0, 0, std::string(Manifest), Msg::ZipNoEntry, {href}};
            return false;
        }
        XmlDocument item = parseXml(bytes, href, fault);
        if (!item) {
            if (fault.line > 0) fault.where = href + ':' + std::to_string(fault.line);
            fault.line = 0;
            return false;
        }
        const xmlNode* top = xmlDocGetRootElement(item.get());
        if (!isElement(top, "assessmentItem")) {
            fault = {0,
                     0,
                     href,
                     Msg::XmlNotRoot,
                     {top != nullptr ? reinterpret_cast<const char*>(top->name) : "", "assessmentItem"}};
            return false;
        }
        const xmlNode* body = firstChild(top, "itemBody");
        const xmlNode* choices = firstChild(body, "choiceInteraction");
        // An item of another kind, or one that does not limit the learner to a single choice, is
        // passed over with a warning and the import goes on.
        if (choices == nullptr || attributeOf(choices, "maxChoices") != "1") {
            importWarnings().push_back({0, 0, href, Msg::ImportSkipped, {say(language, Msg::QtiNotChoice)}});
            continue;
        }
        // Raised only after the skip, so questions are numbered without gaps and question 2 may
        // come from the third item.
        ++count;
        const std::string qs = std::to_string(count);
        ChoiceQuestion q;
        // The question's text is the paragraphs directly in the body ahead of the choices; those
        // after them are not read.
        for (const xmlNode* c = body->children; c != nullptr && c != choices; c = c->next)
            if (isElement(c, "p")) q.text.push_back(trimmed(inlineText(c)));
        const std::string right =
            textOf(firstChild(firstChild(firstChild(top, "responseDeclaration"), "correctResponse"), "value"));
        // Stays -1 when no choice carries the identifier of the correct response, which is then
        // reported as a fault.
        q.right = -1;
        for (const xmlNode* choice : childElements(choices, "simpleChoice")) {
            if (attributeOf(choice, "identifier") == right) q.right = static_cast<int>(q.options.size());
            q.options.push_back(trimmed(inlineText(choice)));
        }
        const std::string labels = attributeOf(choices, "class");
        // The place in labelClasses is the MarkerKind. The class attribute may hold other names
        // too, and without a known one the markers keep their initial value.
        for (std::size_t k = 0; k < std::size(labelClasses); ++k)
            if (labels.find(labelClasses[k]) != std::string::npos) q.markers = static_cast<MarkerKind>(k);
        auto fail = [&](Msg msg, std::vector<std::string> args) {
            fault = {0, 0, href, msg, std::move(args)};
            return false;
        };
        if (q.right < 0) return fail(Msg::QtiNoRight, {qs});
        if (q.text.empty() || q.text.front().empty()) return fail(Msg::AikenNoText, {qs});
        // The item is a file of its own, so its name replaces whatever line appendQuestion gave.
        if (!appendQuestion(q, count, codes, fault, language)) {
            fault.where = href;
            fault.line = 0;
            return false;
        }
    }
    // A manifest that lists no items gets a different message from one whose items were all
    // skipped.
    if (place == 0) {
        fault = {0, 0, std::string(Manifest), Msg::QtiNoItems, {}};
        return false;
    }
    if (count == 0) {
        fault = {0, 0, {}, Msg::ImportNoChoiceQuestion, {}};
        return false;
    }
    return true;
}

// A zip stores its entry names uncompressed, so the manifest's name can be found without unpacking
// anything. This is only a guess at the format; convertQti does the real checks.
bool looksLikeQti(std::string_view bytes) {
    return bytes.substr(0, 4) == std::string_view("PK\x03\x04", 4) && bytes.find(Manifest) != std::string_view::npos;
}

}  // namespace tst
