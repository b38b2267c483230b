// The importers of khosop-tst on arbitrary bytes, in memory: the first byte
// picks the format of import's table (CSV, xlsx, paper, Aiken), the rest is
// the file.  A conversion either refuses with a message, or gives records
// the program's loader reads whole, each question with 3 to 5 options and
// a key that names one of them, and in which the checker finds no error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "check.h"
#include "import.h"
#include "testfile/questions.h"
#include "testrun/question_screen.h"

namespace {

void require(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const auto formats = tst::importFormats();
    const tst::ImportFormat& format = formats[data[0] % formats.size()];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string codes;
    tst::Fault fault;
    const tst::Language language = (data[0] & 0x80) != 0 ? tst::Language::Thai : tst::Language::English;
    if (!format.convert(bytes, codes, fault, language)) {
        require(!fault.text(language).empty());
        return 0;
    }
    testFileEmpty = false;
    const int16_t count = loadTestBytes(reinterpret_cast<const uint8_t*>(codes.data()), codes.size());
    require(!testFileEmpty && count >= 1);
    require(codes.size() >= static_cast<std::size_t>(count) * 20);
    for (int q = 1; q <= count; ++q) {
        const int16_t options = optionCount(questions[q]);
        require(options >= 3 && options <= MaxAnswers);
        require(answerKeys[q] >= 1 && answerKeys[q] <= options);
    }
    require(tst::checkCodes(codes, tst::FileKind::Test, language).status() != tst::Errors);
    return 0;
}
