/*
 * Writes a list of questions as one string, either Moodle quiz XML or CSV. The XML wraps HTML made
 * from the paragraphs in CDATA, while the CSV quotes the plain text only where needed. Both
 * dereferece each question's markers, so these must be set beforehand, and both take the right
 * answer as an index from 0.
 */
#include "export.h"

#include <algorithm>

namespace tst {

namespace {

// Text in a CDATA section, which cannot hold "]]>".
std::string cdata(const std::string& text) {
    std::string out = "<![CDATA[";
    std::size_t from = 0;
    // The terminator is split across two sections: a]]>b ends the first after a]] and opens the
    // next with >b. Resuming at at + 2 keeps the > from being lost.
    for (std::size_t at; (at = text.find("]]>", from)) != std::string::npos; from = at + 2)
        out += text.substr(from, at + 2 - from) + "]]><![CDATA[";
    return out + text.substr(from) + "]]>";
}

std::string csvField(const std::string& field) {
    // Spaces at either end are quoted too, since some CSV readers trim bare fields. A quote inside
    // is doubled, so say "hi" becomes "say ""hi""".
    bool quote = field.find_first_of(",\"\r\n") != std::string::npos ||
                 (!field.empty() && (field.front() == ' ' || field.back() == ' '));
    if (!quote) return field;
    std::string out = "\"";
    for (char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + '"';
}

}  // namespace

std::string moodleXmlOf(const std::vector<ExportedQuestion>& questions) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n";
    int n = 0;
    for (const ExportedQuestion& e : questions) {
        const ChoiceQuestion& q = e.question;
        // Picked by the numeric value of the marker kind, so the order here must follow that of
        // MarkerKind.
        static constexpr const char* numbering[] = {"ABCD", "abc", "123", "none"};
        out += "  <question type=\"multichoice\">\n";
        out += "    <name>\n      <text>" + std::to_string(++n) + "</text>\n    </name>\n";
        out += "    <questiontext format=\"html\">\n      <text>" + cdata(htmlOfParagraphs(q.text)) +
               "</text>\n    </questiontext>\n";
        out += "    <defaultgrade>1</defaultgrade>\n    <penalty>0</penalty>\n    <hidden>0</hidden>\n";
        out += "    <single>true</single>\n    <shuffleanswers>false</shuffleanswers>\n";
        out += std::string("    <answernumbering>") + numbering[static_cast<int>(*q.markers)] + "</answernumbering>\n";
        for (std::size_t i = 0; i < q.options.size(); ++i) {
            // With right = 2 the third option gets 100 and the others 0.
            out += std::string("    <answer fraction=\"") + (static_cast<int>(i) == q.right ? "100" : "0") +
                   "\" format=\"html\">\n";
            out += "      <text>" + cdata(htmlOfParagraphs({q.options[i]})) + "</text>\n    </answer>\n";
        }
        out += "  </question>\n";
    }
    return out + "</quiz>\n";
}

std::string csvOf(const std::vector<ExportedQuestion>& questions) {
    // The options' headers name their markers ("a." ...) when every question
    // has the same kind, so that an import gives them back.
    std::string out = "\xEF\xBB\xBFquestion";
    // The test for an empty list comes first because front() needs an element; an empty list gets
    // the plain headers A to E, as mixed kinds do.
    const bool oneKind =
        !questions.empty() && std::all_of(questions.begin(), questions.end(), [&](const ExportedQuestion& e) {
            return e.question.markers == questions.front().question.markers;
        });
    static constexpr std::string_view thaiNames[] = {"\xE0\xB8\x81", "\xE0\xB8\x82", "\xE0\xB8\x84", "\xE0\xB8\x87",
                                                     "\xE0\xB8\x88"};
    for (int i = 0; i < 5; ++i) {
        out += ',';
        if (!oneKind) {
            out += static_cast<char>('A' + i);
            continue;
        }
        switch (*questions.front().question.markers) {
            case MarkerKind::Upper: out += static_cast<char>('A' + i); break;
            case MarkerKind::Lower: out += static_cast<char>('a' + i); break;
            case MarkerKind::Digit: out += static_cast<char>('1' + i); break;
            case MarkerKind::Thai: out += thaiNames[i]; break;
        }
        out += '.';
    }
    out += ",answer\r\n";
    for (const ExportedQuestion& e : questions) {
        const ChoiceQuestion& q = e.question;
        std::string text;
        // Paragraphs are joined by CR LF within one field, which makes csvField quote it, so the
        // break does not end the row.
        for (std::size_t i = 0; i < q.text.size(); ++i) text += (i > 0 ? "\r\n" : "") + q.text[i];
        out += csvField(text);
        // Missing options still get their comma, so a question with three leaves two empty fields
        // and the answer stays in the seventh column.
        for (std::size_t i = 0; i < 5; ++i) out += ',' + (i < q.options.size() ? csvField(q.options[i]) : "");
        out += ',';
        // The answer is a capital letter whatever the headers show: right = 2 gives C even under a
        // header of "c." or "3.".
        out += static_cast<char>('A' + q.right);
        out += "\r\n";
    }
    return out;
}

}  // namespace tst
