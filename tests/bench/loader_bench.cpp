// The loader through a large file it must read to the end: control bytes the
// text never holds, so no record ever begins.  The headless host is the
// program's own, with no faults planned.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "dos.h"
#include "dos/dos_internal.h"
#include "host.h"
#include "testfile/questions.h"

namespace fs = std::filesystem;

namespace {

void BM_LoadSkippedBytes(benchmark::State& state) {
    const auto megabytes = static_cast<std::size_t>(state.range(0));
    std::string tmpl = (fs::temp_directory_path() / "khosop-loader-bench-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) {
        state.SkipWithError("no scratch directory");
        return;
    }
    const fs::path dir = tmpl;
    {
        std::ofstream out(dir / "BIG.TST", std::ios::binary);
        const std::string chunk(1 << 20, '\x01');
        for (std::size_t i = 0; i < megabytes; ++i) out << chunk;
    }
    unsetenv("KHOSOP_FAULTS");
    host::install(host::makeHeadlessHost());
    dos::internal::setStartDirectory(dir);
    const std::string name = (dir / "BIG.TST").string();
    dos::File file;
    for (auto _ : state) {
        dos::assign(file, name.c_str());
        testFileEmpty = false;
        loadTestFile(file);
        if (!testFileEmpty) state.SkipWithError("the loader found a record");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * megabytes) << 20);
    host::uninstall();
    dos::internal::resetState();
    fs::remove_all(dir);
}
BENCHMARK(BM_LoadSkippedBytes)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
