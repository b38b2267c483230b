// The question screen on arbitrary records and keys.  Input: one byte (bit 0:
// the monochrome adapter; the rest, with the next, the question number), then
// nine lines and a key field, each a length byte and that many codes (cut to
// what a record holds), then key pairs (character, scan code) for the learner.
// The screen is drawn as the test run draws it and then answered.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "graph.h"
#include "shell/shell.h"
#include "testfile/questions.h"
#include "testrun/attempt.h"
#include "testrun/question_screen.h"
#include "ui/display.h"

namespace {

fuzz::KeyHost* keyHost = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    keyHost = &fuzz::installKeyHost();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const bool hercules = (data[0] & 1) != 0;
    // Question numbers past the store's end never come: the run counts to questionCount.
    const auto q = static_cast<int16_t>(1 + ((data[0] >> 1) | (data[1] << 7)) % MaxQuestions);
    std::size_t at = 2;
    QuestionRecord record;
    auto take = [&](auto& field) {
        if (at >= size) return;
        std::size_t n = data[at++];
        if (n > size - at) n = size - at;
        field.clear();
        for (std::size_t i = 0; i < n; ++i) field.push(data[at + i]);
        at += n;
    };
    for (int k = 1; k <= LinesPerQuestion; ++k) take(record.lines[k]);
    take(record.keyField);
    keyHost->load(data + at, size - at);

    graph::setInstalledAdapter(hercules ? graph::Adapter::Hercules : graph::Adapter::Vga);
    startGraphics();
    setLayoutViewport();
    clearView();
    setBackground(1);
    std::vector<uint8_t> work(graph::ImageSize(0, 0, graph::GetMaxX(), 90));
    workImage = work.data();
    chosenAnswers[q] = static_cast<int16_t>(data[1] % 6);
    drawQuestionFrame("FUZZ.TST", q);
    drawQuestionScreen(record, q);
    try {
        QuestionAction action = showQuestion(record, q);
        if (action < StayOnQuestion || action > NextQuestion) std::abort();
        if (chosenAnswers[q] < 0 || chosenAnswers[q] > MaxAnswers) std::abort();
    } catch (const fuzz::KeysRanOut&) {
    }
    workImage = nullptr;
    graph::CloseGraph();
    return 0;
}
