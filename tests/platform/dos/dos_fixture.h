// A scratch directory as drive C and a host with scripted keys and planned faults.
#pragma once

#include "dos.h"
#include "dos/dos_internal.h"
#include "host.h"
#include "support/fake_host.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Plays back the keys and faults a test fills in through DosTest::fake, and records tones and
// stored folders for it to check. Waits return at once and the clock gives a default time, so no
// result hangs on real time.
class DosTestHost : public host::Host {
public:
    std::deque<host::KeyStroke> keys;
    std::vector<PlannedFault> faults;
    std::vector<uint32_t> tones;

    bool keyWaiting() override { return !keys.empty(); }
    host::KeyStroke readKey() override {
        // Reading past the script ends the program with status 75 instead of blocking for a key
        // that never comes.
        if (keys.empty()) throw dos::ProgramExit{75};
        host::KeyStroke k = keys.front();
        keys.pop_front();
        return k;
    }
    void waitMs(uint32_t) override {}
    host::LocalTime now() override { return {}; }
    void tone(uint32_t hz) override { tones.push_back(hz); }
    int faultLookups = 0;
    std::optional<host::Fault> takeFault(host::FileOperation op, const char* name) override {
        // Counted before the plan is consulted, so lookups that find no fault count too.
        ++faultLookups;
        return takePlannedFault(faults, op, name);
    }
    std::vector<std::string> stored;  // the folders the file service said it put a file into
    void fileStored(const char* folder) override { stored.emplace_back(folder); }
};

// Each test runs in a fresh directory that is also drive C's root.
class DosTest : public ::testing::Test {
protected:
    std::filesystem::path root;
    std::filesystem::path previous;
    // Not owned: the installed host belongs to the host layer, so this must not be used once
    // TearDown has uninstalled it.
    DosTestHost* fake = nullptr;

    void SetUp() override {
        previous = std::filesystem::current_path();
        std::string tmpl = (std::filesystem::temp_directory_path() / "khosop-dos-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in place, hence the mutable string.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root = std::filesystem::canonical(tmpl);
        std::filesystem::current_path(root);
        dos::internal::resetState();
        dos::internal::setStartDirectory(root);
        auto h = std::make_unique<DosTestHost>();
        fake = h.get();
        host::install(std::move(h));
    }

    void TearDown() override {
        host::uninstall();
        dos::internal::resetState();
        // Leave the folder before it is deleted.
        std::filesystem::current_path(previous);
        std::error_code ec;
        // A folder without write permission cannot be emptied, so the owner's rights come back
        // first. The error codes keep a failed cleanup from throwing.
        std::filesystem::permissions(root, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(root, ec);
    }

    void write(const std::filesystem::path& name, const std::string& bytes) {
        std::filesystem::create_directories((root / name).parent_path());
        // The temporary stream closes at the end of the statement, so the bytes can be read back
        // as soon as this returns.
        std::ofstream(root / name, std::ios::binary) << bytes;
    }

    // A missing file reads as "", the same as an empty one.
    std::string read(const std::filesystem::path& name) {
        std::ifstream in(root / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};
