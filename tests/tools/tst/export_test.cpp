// khosop-tst export: a test file in other quiz formats, and back again by
// the readers of those formats to the same bytes.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "encoding.h"
#include "export.h"
#include "interchange.h"
#include "support/run_program.h"
#include "thai_set.h"
#include "tool_run.h"
#if KHOSOP_TST_XML
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>
#include <zip.h>

#include "qti.h"
#endif

namespace fs = std::filesystem;

namespace {

// Takes test files through the exporters and back and checks what comes out. The files are the
// shipped samples and a generated Thai set; the round trip runs the program's export and import on
// them and wants the same bytes again. Other tests call the library directly, comparing a sheet's
// text or validating XML against schemas. For QTI, entriesOf unpacks a package and zipOf packs a
// changed one for the reader to refuse. The library's list of import warnings is shared between
// conversions, so the QTI test clears it.
struct TestFile {
    std::string name;
    std::string bytes;
};

// The shipped samples as the demo directory holds them, and the generated set
// with its labels as `labels` says.
std::vector<TestFile> testFiles(Labels labels = Labels::InTurn) {
    std::vector<TestFile> files;
    // The samples are read from the build directory, so the demo files must have been made before
    // the tests run.
    for (const char* name : {"ENGLISH.TST", "MATH.TST", "SCIENCE.TST", "TEST1.TST"})
        files.push_back({name, readFile(fs::path(KHOSOP_BUILD_DIR) / "demo" / name)});
    for (std::size_t i = 0; i < thaiSetTestFiles(labels).size(); ++i)
        files.push_back({"THAI" + std::to_string(i + 1) + ".TST", thaiSetTestFiles(labels)[i]});
    return files;
}

// EXPECT and not ASSERT, as an ASSERT cannot be used in a function that returns a value. When
// reading fails the test is marked as failed and the questions read so far are returned.
std::vector<tst::ExportedQuestion> questionsOf(const std::string& bytes) {
    std::vector<tst::ExportedQuestion> questions;
    tst::Fault fault;
    EXPECT_TRUE(tst::readQuestions(bytes, questions, fault)) << fault.text(tst::Language::English);
    return questions;
}

TEST(ThaiSet, UsesEveryGlyphOfTheFont) {
    // The cast matters where char is signed: codes above 127 would be negative there and would not
    // match the codes asked for below. With each glyph in the set, the round trip covers them too.
    std::set<unsigned char> used;
    for (const std::string& file : thaiSetTestFiles())
        for (char c : file) used.insert(static_cast<unsigned char>(c));
    for (unsigned char code : glyphCodes()) EXPECT_TRUE(used.count(code) == 1) << "code " << int(code);
}

TEST(Export, ThenImportGivesBackTheSameBytes) {
    const fs::path dir = scratchDir("tst_export_round_trip");
    // A sheet keeps one kind of label for all its questions (its header names
    // them): it takes the set once with Thai labels and once with Latin ones.
    std::vector<std::pair<std::string, Labels>> trips{
        {"gift", Labels::InTurn}, {"csv", Labels::Thai}, {"csv", Labels::Latin}};
#if KHOSOP_TST_XML
    // These two formats exist only in a build with the XML libraries.
    trips.insert(trips.end(), {{"moodle-xml", Labels::InTurn}, {"qti", Labels::InTurn}});
#endif
    for (const auto& [format, labels] : trips) {
        for (const TestFile& file : testFiles(labels)) {
            // An empty file would mean that the sample is not there, and the round trip would say
            // nothing about the format.
            ASSERT_FALSE(file.bytes.empty()) << file.name;
            // The labels are part of the trace because csv is tried twice with files of the same
            // names.
            SCOPED_TRACE(file.name + " " + format + " labels " + std::to_string(static_cast<int>(labels)));
            writeFile(dir / file.name, file.bytes);
            // MATH.TST becomes MATH.TST.gift and comes back as BACK-MATH.TST, so the original
            // stays beside the result for comparison.
            const fs::path exported = dir / (file.name + "." + format), back = dir / ("BACK-" + file.name);
            ToolResult r = runTst({"export", (dir / file.name).string(), "--to", format, exported.string()});
            ASSERT_EQ(r.status, 0) << r.out << r.err;
            // A warning means that something will not come back as it was, so these files must
            // export without one before equal bytes can be asked of them.
            EXPECT_EQ(r.out.find("warning"), std::string::npos) << r.out;
            // Each format told from the exported file itself.
            r = runTst({"import", exported.string(), back.string()});
            ASSERT_EQ(r.status, 0) << r.out << r.err;
            EXPECT_EQ(readFile(back), file.bytes);
        }
    }
}

TEST(Export, ASheetOfMixedLabelsSaysWhichQuestionsComeBackOtherwise) {
    const fs::path dir = scratchDir("tst_export_mixed_labels");
    writeFile(dir / "MIXED.TST", thaiSetTestFiles(Labels::InTurn)[0]);
    const ToolResult r = runTst({"export", (dir / "MIXED.TST").string(), "--to", "csv", (dir / "mixed.csv").string()});
    // Status 1 is a warning and no refusal: the sheet is written all the same, as the last check
    // of this test shows.
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    // Odd questions have Latin labels, which the sheet's header cannot name beside the Thai ones.
    EXPECT_NE(r.out.find("question 1: "), std::string::npos) << r.out;
    // The colon ends the number, so that a warning about a question 21 would not be taken for one
    // about question 2.
    EXPECT_EQ(r.out.find("question 2: "), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(dir / "mixed.csv"));
}

TEST(Export, CsvHasAHeaderQuotesWhereNeededAndTheAnswerAsALetter) {
    const std::string thai = "\xE0\xB8\x82\xE0\xB9\x89\xE0\xB8\xAD";  // ข้อ
    std::string thaiCodes;
    tst::Fault fault;
    // The test file needs the font's codes while the sheet has UTF-8, so the same word is used in
    // both forms.
    ASSERT_TRUE(tst::encodeText(thai, thaiCodes, fault));
    // The first question has a comma and quotation marks, and digits as markers, so key 5 must
    // come out as the letter E. The second has an empty line below its text, which puts a line
    // break into the cell.
    const std::string test = record("Say \"hi\", then", {"1. a,b", "2. two", "3. three", "4. four", "5. five"}, "5") +
                             record(thaiCodes, {"", "a. x", "b. y", "c. z"}, "a");
    const std::string csv = tst::csvOf(questionsOf(test));
    // Only cells with a comma, a quotation mark or a line break are quoted, and a quotation mark
    // inside is doubled; "two" stays bare. Three options leave the columns D and E empty, hence
    // the three commas between z and A.
    EXPECT_EQ(csv,
              "\xEF\xBB\xBFquestion,A,B,C,D,E,answer\r\n"
              "\"Say \"\"hi\"\", then\",\"a,b\",two,three,four,five,E\r\n"
              "\"" +
                  thai + "\r\n\",x,y,z,,,A\r\n");
}

TEST(Export, RefusesATestWithErrorsAndWarnsOfWhatWillNotComeBack) {
    const fs::path dir = scratchDir("tst_export_refusals");
    // The empty first line is an error, so the export has to stop before it makes an output file.
    writeFile(dir / "ERRORS.TST", "\r\n" + record("Q"));
    ToolResult r = runTst({"export", (dir / "ERRORS.TST").string(), "--to", "gift", (dir / "out.gift").string()});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("nothing written"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "out.gift"));

    // The same faulty file with an unknown format gives the usage, so the format is looked at
    // before the file's errors are reported.
    r = runTst({"export", (dir / "ERRORS.TST").string(), "--to", "pdf", (dir / "out.pdf").string()});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("usage"), std::string::npos) << r.err;

    // A hand-indented line and a marker against its key are laid out anew on import.
    writeFile(dir / "HAND.TST", record("Q") + record("Q", {"   R", "A. one", "B. two", "C. three"}, "B") +
                                    record("Q", {"a. one", "b. two", "c. three"}, "B"));
    // Question 2 has the indented line and question 3 has small letters as markers but a capital
    // key; each is named in a warning. Question 1 is plain and must not be. The export is still
    // written, with status 1.
    r = runTst({"export", (dir / "HAND.TST").string(), "--to", "gift", (dir / "hand.gift").string()});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out.find("question 1:"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("warning: question 2: an import lays it out anew"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("warning: question 3: an import lays it out anew"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(dir / "hand.gift"));
}

#if KHOSOP_TST_XML
// The document's errors against the schema, "" when it is valid.
std::string schemaErrors(const std::string& xsd, const std::string& xml) {
    std::string errors;
    const std::string schemaPath = (fs::path(KHOSOP_SOURCE_DIR) / "tests/tools/tst/data" / xsd).string();
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(schemaPath.c_str());
    xmlSchemaPtr schema = xmlSchemaParse(parser);
    // The parser context is needed only until the schema is built, so it is freed before the
    // return for a schema that does not compile.
    xmlSchemaFreeParserCtxt(parser);
    if (schema == nullptr) return "the schema " + xsd + " does not compile";
    // XML_PARSE_NONET keeps libxml2 from fetching anything over the network while it reads the
    // document.
    xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, XML_PARSE_NONET);
    xmlSchemaValidCtxtPtr valid = xmlSchemaNewValidCtxt(schema);
    // libxml2 takes a plain C function here, so the lambda captures nothing and gets the string
    // through the pointer given as the last argument.
    xmlSchemaSetValidStructuredErrors(
        valid,
        [](void* into, xmlErrorPtr e) {
            *static_cast<std::string*>(into) += std::to_string(e->line) + ": " + (e->message ? e->message : "");
        },
        &errors);
    // A document can fail without the callback having said anything; "invalid" then keeps the
    // result from being empty, which callers read as valid.
    if (doc == nullptr) errors = "not well-formed";
    else if (xmlSchemaValidateDoc(valid, doc) != 0 && errors.empty()) errors = "invalid";
    // The validation context refers to the schema and so is freed before it. xmlFreeDoc accepts
    // null, so a document that could not be parsed takes the same way out.
    xmlSchemaFreeValidCtxt(valid);
    xmlFreeDoc(doc);
    xmlSchemaFree(schema);
    return errors;
}

// The entries of a zip, by name.
std::vector<std::pair<std::string, std::string>> entriesOf(const std::string& bytes) {
    std::vector<std::pair<std::string, std::string>> entries;
    zip_error_t error;
    // The 0 leaves the memory with the caller: libzip reads from bytes while the archive is open
    // and does not free it.
    zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_t* archive = zip_open_from_source(src, ZIP_RDONLY, &error);
    EXPECT_NE(archive, nullptr);
    if (archive == nullptr) return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        // The entry's size after unpacking comes from its stat, and the string is made that long
        // before zip_fread fills it.
        zip_stat_t st;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st);
        std::string data(st.size, '\0');
        zip_file_t* f = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        entries.emplace_back(st.name, data);
    }
    // Closes the archive without writing anything back and releases the source that it took over
    // on opening.
    zip_discard(archive);
    return entries;
}

std::string zipOf(const std::vector<std::pair<std::string, std::string>>& entries) {
    zip_error_t error;
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    // zip_close gives up the archive's reference to the buffer. The extra reference taken here
    // keeps the buffer alive, as the finished bytes are read from it afterwards.
    zip_source_keep(buffer);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    // The entries' data is not copied but read when zip_close writes the archive, so it must live
    // until then; the loop's references point into the caller's vector, which does.
    for (const auto& [name, data] : entries)
        zip_file_add(archive, name.c_str(), zip_source_buffer(archive, data.data(), data.size(), 0), 0);
    zip_close(archive);
    // The source is opened again for reading: seeking to the end gives the size for the string,
    // and seeking back to the start lets the read take the whole archive.
    zip_source_open(buffer);
    zip_source_seek(buffer, 0, SEEK_END);
    std::string bytes(static_cast<std::size_t>(zip_source_tell(buffer)), '\0');
    zip_source_seek(buffer, 0, SEEK_SET);
    zip_source_read(buffer, bytes.data(), bytes.size());
    zip_source_close(buffer);
    // Drops the extra reference from zip_source_keep, and with it the buffer.
    zip_source_free(buffer);
    return bytes;
}

TEST(Export, MoodleXmlAndQtiFollowTheirSchemas) {
    for (const TestFile& file : testFiles()) {
        SCOPED_TRACE(file.name);
        const std::vector<tst::ExportedQuestion> questions = questionsOf(file.bytes);
        EXPECT_EQ(schemaErrors("moodle_quiz.xsd", tst::moodleXmlOf(questions)), "");
        std::string zip;
        tst::Fault fault;
        ASSERT_TRUE(tst::qtiPackageOf(questions, zip, fault));
        const auto entries = entriesOf(zip);
        // A package has one item for each question and the manifest: three questions make four
        // entries.
        ASSERT_EQ(entries.size(), questions.size() + 1);
        for (const auto& [name, data] : entries)
            EXPECT_EQ(schemaErrors(name == "imsmanifest.xml" ? "imscp_v1p1.xsd" : "qti_v2p1_item.xsd", data), "")
                << name;
    }
}

TEST(Qti, ReadsChoiceItemsAndSaysWhatItCannot) {
    std::string package;
    tst::Fault fault;
    ASSERT_TRUE(tst::qtiPackageOf(questionsOf(record("Q")), package, fault));
    // The test relies on the order in the package: the manifest is entry 0 and the only question's
    // item is entry 1.
    auto entries = entriesOf(package);
    const std::string item = entries[1].second;
    // Changes the first place where the text occurs in a good item and packs it again with the
    // untouched manifest, so each case has a single fault. The text must occur in the item: with
    // npos as the position, replace throws.
    auto withItem = [&](const std::string& from, const std::string& to) {
        std::string changed = item;
        changed.replace(changed.find(from), from.size(), to);
        return zipOf({entries[0], {entries[1].first, changed}});
    };
    // The first case begins like a zip but is none. The next two lack the manifest and then the
    // item that the manifest names. The others are an item with more than one choice allowed, a
    // right answer F that no option has, and an entity that is not declared, whose place also
    // gives the line, 9.
    struct Case {
        std::string zip;
        tst::Msg msg;
        std::string where;
    } cases[] = {
        {"PK\x03\x04 imsmanifest.xml", tst::Msg::ZipBad, ""},
        {zipOf({entries[1]}), tst::Msg::ZipNoEntry, ""},
        {zipOf({entries[0]}), tst::Msg::ZipNoEntry, "imsmanifest.xml"},
        {withItem("maxChoices=\"1\"", "maxChoices=\"2\""), tst::Msg::ImportNoChoiceQuestion, ""},
        {withItem("<value>B</value>", "<value>F</value>"), tst::Msg::QtiNoRight, entries[1].first},
        {withItem("<itemBody>", "<itemBody><p>&x;</p>"), tst::Msg::XmlBad, entries[1].first + ":9"},
    };
    for (const Case& c : cases) {
        std::string codes;
        // Warnings add up from one conversion to the next, so each case begins with an empty list.
        // The check after the loop therefore sees only those of the last case.
        tst::importWarnings().clear();
        EXPECT_FALSE(tst::convertQti(c.zip, codes, fault, tst::Language::English));
        EXPECT_EQ(fault.msg, c.msg) << fault.text(tst::Language::English);
        EXPECT_EQ(fault.where, c.where);
    }
    EXPECT_EQ(tst::importWarnings().size(), 0u);
    // Only the warnings matter in this run, so the result is not looked at and package merely
    // takes the output. The skipped item must be named once, by its entry in the zip.
    tst::convertQti(withItem("maxChoices=\"1\"", "maxChoices=\"2\""), package, fault, tst::Language::English);
    ASSERT_EQ(tst::importWarnings().size(), 1u);
    EXPECT_EQ(tst::importWarnings()[0].where, entries[1].first);
    EXPECT_EQ(tst::importWarnings()[0].msg, tst::Msg::ImportSkipped);
    // Leaves the shared list empty for whatever runs next in the same process.
    tst::importWarnings().clear();
}
#endif

}  // namespace
