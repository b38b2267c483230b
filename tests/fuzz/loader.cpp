// The test file loader on arbitrary bytes: it must load without a fault and
// keep every limit of the in-memory test, and read the bytes in memory (as
// the teacher's tool does) exactly as it reads the file, noting where each
// line lay one after the other.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "dos.h"
#include "fuzz/fuzz_support.h"
#include "host.h"
#include "testfile/questions.h"

namespace {

class QuietHost : public host::Host {
public:
    bool keyWaiting() override { return false; }
    host::KeyStroke readKey() override { std::abort(); }  // the loader never asks for a key
    void waitMs(uint32_t) override {}
    host::LocalTime now() override { return {}; }
    void tone(uint32_t) override {}
};

void require(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::makeScratchFolder("fuzz_loader");
    host::install(std::make_unique<QuietHost>());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::InScratchFolder here;
    {
        std::ofstream f("T.TST", std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    dos::File file;
    dos::assign(file, "T.TST");
    testFileEmpty = false;
    int16_t count = loadTestFile(file);
    require(count == questionCount);
    require(count >= 0 && count <= MaxQuestions);
    require((count == 0) == testFileEmpty);
    for (int q = 1; q <= count; ++q) {
        require(answerKeys[q] == NoKey || (answerKeys[q] >= 1 && answerKeys[q] <= 5));
        require(questions[q].keyField.length <= 1);
        for (int k = 1; k <= LinesPerQuestion; ++k) {
            const auto& line = questions[q].lines[k];
            require(line.length <= MaxLineLength);
            for (uint16_t i = 0; i < line.length; ++i) {
                uint8_t c = line.codes[i];
                // Skipped bytes are never stored, and 160 becomes a blank.
                require(!((c >= 1 && c <= 18) || (c >= 20 && c <= 26) || c == 141 || c == 160));
            }
        }
    }
    // The file is closed again whatever it held.
    require(dos::ioResult() == 0);

    std::vector<uint8_t> store;
    const auto keep = [&store] {
        store.assign({static_cast<uint8_t>(testFileEmpty), static_cast<uint8_t>(questionCount)});
        for (int q = 1; q <= questionCount; ++q) {
            for (int k = 1; k <= LinesPerQuestion; ++k) {
                const auto& line = questions[q].lines[k];
                store.push_back(static_cast<uint8_t>(line.length));
                store.insert(store.end(), line.codes, line.codes + line.length);
            }
            store.push_back(static_cast<uint8_t>(questions[q].keyField.length));
            store.insert(store.end(), questions[q].keyField.codes,
                         questions[q].keyField.codes + questions[q].keyField.length);
            store.push_back(static_cast<uint8_t>(answerKeys[q]));
        }
        return store;
    };
    const std::vector<uint8_t> fromFile = keep();
    static LoadPlaces places;
    testFileEmpty = false;
    require(loadTestBytes(data, size, &places) == count);
    require(keep() == fromFile);
    require(places.lineCount >= 1 && places.lineCount <= MaxLoadedLines);
    std::size_t at = 0;
    for (int j = 0; j < places.lineCount; ++j) {
        require(places.lines[j].start == at && places.lines[j].end >= at && places.lines[j].length <= MaxLineLength);
        at = places.lines[j].end;
    }
    require(places.end == at && at <= size);
    return 0;
}
