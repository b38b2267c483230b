// The loader against reading the same file whole with open, read and close:
// a 54 KB test of 50 questions in Thai, and a large file it must read to the
// end (control bytes the text never holds, so no record ever begins).  The
// headless host is the program's own, with no faults planned.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dos.h"
#include "dos/dos_internal.h"
#include "host.h"
#include "testfile/questions.h"
#include "ui/charset.h"

namespace fs = std::filesystem;

namespace {

// A scratch folder holding one file, the current directory (where the program
// runs, and opens its test by name), the headless host installed.
class Scratch {
public:
    Scratch(const std::string& name, const std::string& bytes) {
        std::string tmpl = (fs::temp_directory_path() / "khosop-loader-bench-XXXXXX").string();
        if (mkdtemp(tmpl.data()) == nullptr) return;
        dir_ = tmpl;
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
        unsetenv("KHOSOP_FAULTS");
        host::install(host::makeHeadlessHost());
        before_ = fs::current_path();
        fs::current_path(dir_);
        dos::internal::setStartDirectory(dir_);
    }
    ~Scratch() {
        if (dir_.empty()) return;
        fs::current_path(before_);
        host::uninstall();
        dos::internal::resetState();
        fs::remove_all(dir_);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    bool ready() const { return !dir_.empty(); }

private:
    fs::path dir_;
    fs::path before_;
};

// Fifty records of nine lines of 118 characters and a key line, CR LF after each.
std::string questionFile() {
    constexpr auto sample = thai("ข้อใดต่อไปนี้คือเมืองหลวงของประเทศไทย ที่ตั้งของพระบรมมหาราชวังและวัดพระแก้ว ");
    std::string text;
    for (int q = 1; q <= MaxQuestions; ++q) {
        for (int k = 1; k <= LinesPerQuestion; ++k) {
            std::string line = k >= 3 && k <= 6 ? std::string{static_cast<char>('A' + k - 3), '.', ' '} : "";
            for (uint16_t i = 0; line.size() < 118; i = static_cast<uint16_t>((i + 1) % sample.length))
                line.push_back(static_cast<char>(sample.codes[i]));
            text += line + "\r\n";
        }
        text += std::string(1, "ABCD"[q % 4]) + "\r\n";
    }
    return text;
}

std::string skippedBytes(std::size_t megabytes) { return std::string(megabytes << 20, '\x01'); }

void loadEach(benchmark::State& state, const std::string& bytes, int16_t count) {
    Scratch scratch("TEST1.TST", bytes);
    if (!scratch.ready()) {
        state.SkipWithError("no scratch folder");
        return;
    }
    // By its name in the current directory, as the program opens it.
    dos::File file;
    for (auto _ : state) {
        dos::assign(file, "TEST1.TST");
        testFileEmpty = false;
        if (loadTestFile(file) != count) state.SkipWithError("the file did not load as written");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void readEach(benchmark::State& state, const std::string& bytes) {
    Scratch scratch("TEST1.TST", bytes);
    std::vector<char> buffer(bytes.size() + 1);
    for (auto _ : state) {
        const int fd = ::open("TEST1.TST", O_RDONLY | O_CLOEXEC);
        std::size_t got = 0;
        for (ssize_t n = 1; fd >= 0 && n > 0; got += static_cast<std::size_t>(n))
            n = ::read(fd, buffer.data() + got, buffer.size() - got);
        if (fd >= 0) ::close(fd);
        if (got != bytes.size()) state.SkipWithError("a short read");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_LoadQuestionFile(benchmark::State& state) {
    loadEach(state, questionFile(), MaxQuestions);
    state.SetLabel("vs BM_ReadQuestionFile");
}
BENCHMARK(BM_LoadQuestionFile)->Unit(benchmark::kMicrosecond);

void BM_ReadQuestionFile(benchmark::State& state) { readEach(state, questionFile()); }
BENCHMARK(BM_ReadQuestionFile)->Unit(benchmark::kMicrosecond);

void BM_LoadSkippedBytes(benchmark::State& state) {
    loadEach(state, skippedBytes(static_cast<std::size_t>(state.range(0))), 0);
    state.SetLabel("vs BM_ReadSkippedBytes/" + std::to_string(state.range(0)));
}
BENCHMARK(BM_LoadSkippedBytes)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadSkippedBytes(benchmark::State& state) {
    readEach(state, skippedBytes(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_ReadSkippedBytes)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
