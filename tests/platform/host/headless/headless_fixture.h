// Each test starts with none of the headless host's variables set and makes
// its host from the ones it gives.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "host.h"
#include "support/run_program.h"

class HeadlessTest : public ::testing::Test {
protected:
    static constexpr const char* Variables[] = {"KHOSOP_HOST", "KHOSOP_ADAPTER", "KHOSOP_KEYS",    "KHOSOP_SCREENSHOT",
                                                "KHOSOP_TIME", "KHOSOP_TONES",   "KHOSOP_IDLE_MS", "KHOSOP_FAULTS"};
    std::map<std::string, std::string> saved;

    void SetUp() override {
        for (const char* v : Variables) {
            if (const char* value = std::getenv(v)) saved[v] = value;
            unsetenv(v);
        }
    }
    void TearDown() override {
        for (const char* v : Variables) unsetenv(v);
        for (auto& [k, v] : saved) setenv(k.c_str(), v.c_str(), 1);
        if (host::installed()) host::uninstall();
    }

    static void setEnv(const std::map<std::string, std::string>& env) {
        for (auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
    }
    static std::unique_ptr<host::Host> make(const std::map<std::string, std::string>& env) {
        setEnv(env);
        return host::makeHeadlessHost();
    }

    // The message of the SettingError that making a host with env throws ("" if none).
    static std::string settingError(const std::map<std::string, std::string>& env) {
        try {
            make(env);
        } catch (const host::SettingError& e) {
            return e.message;
        }
        return "";
    }
};
