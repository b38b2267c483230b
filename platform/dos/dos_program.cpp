// Program life: the run on the host main hands over, the command line,
// program end, the run-time error report, interrupt vectors and heap blocks.
#include "dos.h"
#include "dos_internal.h"
#include "graph.h"
#include "host.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <vector>

namespace dos {

namespace {

// Carries a program from its settings to its exit status. runProgram checks the environment,
// installs a host, calls the program and then undoes the set-up; halt and runError end the program
// by throwing ProgramExit, which it turns into the status. The argument list and the vector table
// are shared state, and disk code reaches the program's critical-error handler through that table.
std::vector<std::string> arguments;

// Fills unused vectors, so a handler fetched with getIntVec can be called or put back without a
// test.
void noHandler(Registers&) {}

std::array<InterruptHandler, 256> vectors = [] {
    std::array<InterruptHandler, 256> v{};
    v.fill(noHandler);
    return v;
}();

// Empty or null parts are left out; with all of them the line reads "Runtime error 2 at reset
// HELP.TXT".
void reportLine(int code, const char* operation, const char* fileName) {
    std::string line = "Runtime error " + std::to_string(code);
    if (operation != nullptr && *operation != '\0') line += std::string(" at ") + operation;
    if (fileName != nullptr && *fileName != '\0') line += std::string(" ") + fileName;
    line += '\n';
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
}

}  // namespace

int runProgram(int argc, char** argv, void (*program)(), host::Maker makeHost) {
    arguments.assign(argv, argv + argc);

    std::string adapter = internal::setting("KHOSOP_ADAPTER", "vga");
    if (adapter != "vga" && adapter != "hercules") {
        internal::reportBadSetting("KHOSOP_ADAPTER", adapter, "vga or hercules");
        return 2;
    }
    graph::setInstalledAdapter(adapter == "vga" ? graph::Adapter::Vga : graph::Adapter::Hercules);

    std::unique_ptr<host::Host> made;
    try {
        made = makeHost();
    } catch (const host::SettingError& e) {
        std::fprintf(stderr, "%s\n", e.message.c_str());
        return e.status;
    }
    host::install(std::move(made));
    // Drive C's root.  A current directory that has been removed, or a
    // network folder gone stale, has no path: the program still starts there,
    // as ".", and its file calls fail as DOS's would.
    std::error_code cwdError;
    std::filesystem::path start = std::filesystem::current_path(cwdError);
    internal::setStartDirectory(cwdError ? std::filesystem::path(".") : start);
    std::array<InterruptHandler, 256> saved = vectors;

    int status = 0;
    try {
        program();
    } catch (const ProgramExit& e) {
        status = e.status;
    } catch (const std::bad_alloc&) {
        reportLine(HeapOverflow, "new", "");
        status = HeapOverflow;
    }
    std::fflush(stdout);

    try {
        if (internal::speakerSounding()) noSound();
    } catch (const ProgramExit&) {
    }
    vectors = saved;
    // A host that could not finish its outputs ends the run with its own status.
    try {
        host::current().finish(status);
    } catch (const ProgramExit& e) {
        status = e.status;
    }
    host::uninstall();
    return status;
}

// Code between here and runProgram must let ProgramExit pass, or the program goes on.
void halt(int status) { throw ProgramExit{status}; }

void runError(int code, const char* operation, const char* fileName) {
    reportLine(code, operation, fileName);
    throw ProgramExit{code};
}

int paramCount() { return arguments.empty() ? 0 : static_cast<int>(arguments.size()) - 1; }

const char* paramStr(int index) {
    // The pointer is good until the next runProgram replaces the list.
    if (index < 0 || static_cast<std::size_t>(index) >= arguments.size()) return "";
    return arguments[static_cast<std::size_t>(index)].c_str();
}

InterruptHandler getIntVec(uint8_t vector) { return vectors[vector]; }

void setIntVec(uint8_t vector, InterruptHandler handler) { vectors[vector] = handler; }

void* getMem(std::size_t size) {
    // malloc(0) may return null, which would be taken for a full heap.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) runError(HeapOverflow, "getMem", "");
    return block;
}

void freeMem(void* block, std::size_t size) {
    (void)size;
    std::free(block);
}

namespace internal {

// A setting from the environment; unset and empty both mean the default.
std::string setting(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : fallback;
}

void reportBadSetting(const char* name, const std::string& value, const char* allowed) {
    std::fprintf(stderr, "khosop: %s must be %s, not \"%s\"\n", name, allowed, value.c_str());
}

void raiseCriticalError(uint8_t code, uint8_t drive, uint8_t flags) {
    Registers regs;
    // A read fault on drive C has flags 0x3E and drive 2, so AX is 0x3E02.
    regs.ax = static_cast<uint16_t>(flags << 8 | drive);
    regs.di = code;
    // A handler may end the program by throwing; the caller then never records its I/O error.
    if (InterruptHandler handler = vectors[CriticalErrorVector]; handler != nullptr) handler(regs);
    // The handler's answer in AL is not looked at: the call fails with
    // 150 + code, which is what "ignore" gives the program.
}

void resetVectors() { vectors.fill(noHandler); }

void resetState() {
    resetConsole();
    resetFiles();
    resetSearch();
    resetVectors();
    setRenameNoReplace(true);
    setStartDirectory({});
}

}  // namespace internal

}  // namespace dos
