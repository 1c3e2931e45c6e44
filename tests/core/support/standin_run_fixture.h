// Whole runs against the stand-in site, with the output the window offers
// (弁理士一覧.csv) in a folder with a Japanese name and a space, for the
// tests of how a run ends and goes on.
#pragma once

#include <algorithm>

#include "core/run/error_text.h"
#include "core/run/search_run.h"
#include "engine_fixture.h"
#include "standin/standin_site.h"

namespace palvenor::test {

class StandinRunFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = MakeTempDir();
        config_ = QuickConfig(dir_);
        std::filesystem::create_directory(Utf8Path(dir_ + "/取得 結果"));
        config_.output_path = dir_ + "/取得 結果/弁理士一覧.csv";
        ASSERT_TRUE(site_.Start(0));
        config_.site_base = site_.BaseUrl();
    }
    void TearDown() override {
        site_.Stop();
        std::filesystem::remove_all(dir_);
    }

    static RunOutcome Run(const RunConfig& config) {
        RecordingHost host;
        return Execute(config, host);
    }
    // The bytes a run of config_'s areas without any trouble writes.
    std::string WholeRun() {
        RunConfig whole = config_;
        whole.output_path = dir_ + "/whole.csv";
        EXPECT_EQ(Run(whole).failed_pages, 0);
        return ReadFile(whole.output_path);
    }
    // Goes on with the run the journal names, as the command line's --resume.
    RunOutcome Resume() {
        Result<ResumePoint> point = FindUnfinishedRun(config_.journal_folder, config_.output_path);
        EXPECT_TRUE(point) << (point ? "" : DescribeError(point.error()));
        RunConfig again = config_;
        if (point) {
            again.resume = *point;
        }
        return Run(again);
    }
    bool Asked(const std::string& target) const {
        const auto requests = site_.Requests();
        return std::any_of(requests.begin(), requests.end(),
                           [&](const auto& r) { return r.target == target; });
    }

    standin::StandinSite site_{standin::Options{}};
    RunConfig config_;
    std::string dir_;
};

// The address part of the last record's page, as the site is asked for it.
inline std::string LastDetailTarget(const std::string& csv) {
    const size_t at = csv.rfind("/area/search2.php");
    return csv.substr(at, csv.find('"', at) - at);
}

}  // namespace palvenor::test
