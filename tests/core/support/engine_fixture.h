// A run context against a loopback page server, with its files in a fresh
// temporary folder, for tests of the extraction steps.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/run/run_context.h"
#include "file_text.h"
#include "header_only_file.h"
#include "page_server.h"
#include "recording_host.h"
#include "temp_folder.h"

namespace palvenor::test {

inline std::string MakeTempDir() {
    return MakeTempFolder("palvenor-test-");
}

// A run whose files go into dir, with no pause and no retries.
inline RunConfig QuickConfig(const std::string& dir) {
    RunConfig config;
    config.output_path = dir + "/out.csv";
    config.page_file_path = dir + "/tmp.dat";
    config.journal_folder = dir + "/journal/";
    config.delay = std::chrono::milliseconds(0);
    config.retry_waits.clear();
    return config;
}

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = MakeTempDir();
        config_ = QuickConfig(dir_);
        config_.site_base = server_.Base();
    }
    // The run's files closed first: Windows removes no open file.
    void TearDown() override {
        run_.reset();
        std::filesystem::remove_all(dir_);
    }

    // A fresh context with its output open.
    RunContext& Context() {
        run_ = std::make_unique<RunContext>(config_, host_);
        EXPECT_TRUE(run_->output.Open(config_.output_path).ok());
        return *run_;
    }
    // Closes the output and gives its bytes.
    std::string Output() {
        EXPECT_TRUE(run_->output.Close().ok());
        return ReadFile(config_.output_path);
    }

    PageServer server_;
    RecordingHost host_;
    RunConfig config_;
    std::string dir_;
    std::unique_ptr<RunContext> run_;
};

// Joins lines with LF, as the site sends them.
inline std::string Page(const std::vector<std::string>& lines) {
    std::string page;
    for (const std::string& line : lines) {
        page += line + "\n";
    }
    return page;
}

// Splits a record line written by ResultFile into its fields.
inline std::vector<std::string> RecordFields(const std::string& line) {
    std::vector<std::string> fields;
    size_t pos = 0;
    while (pos < line.size() && line[pos] == '"') {
        std::string field;
        size_t i = pos + 1;
        for (; i < line.size(); ++i) {
            if (line[i] == '"') {
                if (i + 1 < line.size() && line[i + 1] == '"') {
                    field += '"';
                    ++i;
                    continue;
                }
                break;
            }
            field += line[i];
        }
        fields.push_back(field);
        pos = i + 2;  // past the closing quote and the comma
    }
    return fields;
}

}  // namespace palvenor::test
