/*
 * Turns a Moodle quiz export into the question codes that appendQuestion writes. convertMoodleXml
 * parses the XML, walks the question elements in document order and builds a ChoiceQuestion from
 * each single-answer multiple-choice one. What it cannot carry over is skipped or dropped with an
 * entry in importWarnings(), while a broken question ends the whole conversion through fault.
 * looksLikeMoodleXml is a separate test on the raw bytes that parses nothing.
 */
#include "moodle_xml.h"

#include <cstdlib>

#include "interchange.h"
#include "xml_read.h"

namespace tst {

namespace {

// A text element's content as paragraphs, by its format.
std::vector<std::string> paragraphsIn(const xmlNode* holder) {
    const std::string text = textOf(firstChild(holder, "text"));
    if (attributeOf(holder, "format") == "html") return paragraphsOfHtml(text);
    std::vector<std::string> paragraphs;
    std::size_t from = 0;
    // The <= lets a final line break yield one last empty paragraph, and an empty text yield a
    // single one; the trimming after the loop drops both. Blank paragraphs between others stay:
    // "a\n\nb\n" gives "a", "", "b".
    while (from <= text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        std::string_view p = std::string_view(text).substr(from, end - from);
        while (!p.empty() && (p.back() == ' ' || p.back() == '\r' || p.back() == '\t')) p.remove_suffix(1);
        while (!p.empty() && (p.front() == ' ' || p.front() == '\t')) p.remove_prefix(1);
        paragraphs.emplace_back(p);
        from = end + 1;
    }
    while (!paragraphs.empty() && paragraphs.back().empty()) paragraphs.pop_back();
    while (!paragraphs.empty() && paragraphs.front().empty()) paragraphs.erase(paragraphs.begin());
    return paragraphs;
}

bool hasText(const xmlNode* holder) {
    for (char c : textOf(firstChild(holder, "text")))
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t') return true;
    return false;
}

}  // namespace

bool convertMoodleXml(std::string_view utf8, std::string& codes, Fault& fault, Language language) {
    codes.clear();
    XmlDocument doc = parseXml(utf8, "quiz", fault);
    if (!doc) return false;
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!isElement(root, "quiz")) {
        fault = {0, 0, {}, Msg::XmlNotRoot, {root != nullptr ? reinterpret_cast<const char*>(root->name) : "", "quiz"}};
        return false;
    }
    // place counts every question except categories and names it in faults and warnings; count
    // numbers only those that get converted. After a category and an essay, the first multichoice
    // has place 2 and count 1.
    int place = 0, count = 0;
    for (const xmlNode* question : childElements(root, "question")) {
        const std::string type = attributeOf(question, "type");
        if (type == "category") continue;
        ++place;
        const std::string name = textOf(firstChild(firstChild(question, "name"), "text"));
        Fault where;
        where.where = say(language, Msg::PlaceQuestion, {std::to_string(place), name});
        auto warn = [&](Msg msg, std::vector<std::string> args) {
            Fault w = where;
            w.msg = msg;
            w.args = std::move(args);
            importWarnings().push_back(std::move(w));
        };
        if (type != "multichoice") {
            warn(Msg::ImportSkipped, {say(language, Msg::KindOther, {type})});
            continue;
        }
        const std::string single = textOf(firstChild(question, "single"));
        const std::vector<xmlNode*> answers = childElements(question, "answer");
        int rights = 0;
        bool partial = false, feedback = hasText(firstChild(question, "generalfeedback"));
        for (const xmlNode* a : answers) {
            const std::string fraction = attributeOf(a, "fraction");
            // strtod gives 0 for text that does not begin with a number, so such an answer counts
            // as plainly wrong.
            const double f = std::strtod(fraction.c_str(), nullptr);
            // Only 100 or more makes an answer right; 50 or -25 is merely partial credit. Two
            // answers at 50 therefore leave rights at 0.
            if (f >= 100) ++rights;
            else if (f != 0) partial = true;
            feedback = feedback || hasText(firstChild(a, "feedback"));
        }
        // A question with several right answers is skipped with a warning, before count goes up,
        // so the numbering keeps no gap.
        if (single == "false" || single == "0" || rights > 1) {
            warn(Msg::ImportSkipped, {say(language, Msg::KindSeveralRight)});
            continue;
        }
        ++count;
        const std::string qs = std::to_string(count);
        // Returns false so that a caller can set the fault and leave in one statement.
        auto fail = [&](Msg msg, std::vector<std::string> args) {
            fault = where;
            fault.msg = msg;
            fault.args = std::move(args);
            return false;
        };
        if (rights == 0) return fail(Msg::MoodleNoRight, {qs});
        ChoiceQuestion q;
        q.text = paragraphsIn(firstChild(question, "questiontext"));
        if (q.text.empty() || q.text.front().empty()) return fail(Msg::AikenNoText, {qs});
        for (const xmlNode* a : answers) {
            // The size before the push is this answer's zero-based index. Exactly one answer gets
            // here, since rights is 1 by now.
            if (std::strtod(attributeOf(a, "fraction").c_str(), nullptr) >= 100)
                q.right = static_cast<int>(q.options.size());
            std::string option;
            // An option is a single string, so its paragraphs are joined by one space and blank
            // ones left out.
            for (const std::string& p : paragraphsIn(a)) {
                if (p.empty()) continue;
                if (!option.empty()) option += ' ';
                option += p;
            }
            q.options.push_back(std::move(option));
        }
        const std::string numbering = textOf(firstChild(question, "answernumbering"));
        // Any other numbering leaves q.markers at its default.
        if (numbering == "abc") q.markers = MarkerKind::Lower;
        else if (numbering == "ABCD") q.markers = MarkerKind::Upper;
        else if (numbering == "123") q.markers = MarkerKind::Digit;
        if (feedback) warn(Msg::ImportFeedbackIgnored, {qs});
        if (partial) warn(Msg::ImportPartialIgnored, {qs});
        if (!appendQuestion(q, count, codes, fault, language)) {
            // fail overwrites fault with where, so the reason from appendQuestion is copied out
            // first and then joined to the question's place.
            const Msg msg = fault.msg;
            std::vector<std::string> args = fault.args;
            return fail(msg, std::move(args));
        }
    }
    // A quiz whose questions were all skipped is a failure, not an empty success.
    if (count == 0) {
        fault = {0, 0, {}, Msg::ImportNoChoiceQuestion, {}};
        return false;
    }
    return true;
}

bool looksLikeMoodleXml(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    // The first element after the declaration, comments and blanks.
    for (std::size_t i = 0; i < bytes.size();) {
        if (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n') {
            ++i;
        } else if (bytes.compare(i, 2, "<?") == 0) {
            const std::size_t end = bytes.find("?>", i);
            if (end == std::string_view::npos) return false;
            i = end + 2;
        } else if (bytes.compare(i, 4, "<!--") == 0) {
            const std::size_t end = bytes.find("-->", i);
            if (end == std::string_view::npos) return false;
            i = end + 3;
        } else {
            // The byte after the name must end it, so "<quizzes>" does not match. The length test
            // keeps that index inside the bytes.
            return bytes.compare(i, 5, "<quiz") == 0 &&
                   (i + 5 < bytes.size() && (bytes[i + 5] == '>' || bytes[i + 5] == ' ' || bytes[i + 5] == '\n'));
        }
    }
    return false;
}

}  // namespace tst
