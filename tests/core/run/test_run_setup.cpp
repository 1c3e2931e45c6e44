// Putting a run together: where the site address, the areas and the pause
// come from, in which order, and what stops a run before it starts.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/base/messages.h"
#include "core/config/paths.h"
#include "core/run/run_setup.h"
#include "core/site/site.h"
#include "core/system/file_names.h"
#include "loopback.h"

namespace palvenor::test {
namespace {

using std::chrono::milliseconds;

// Every source of a run's settings under the test's control, none set.
class RunSetupTest : public ::testing::Test {
protected:
    void SetUp() override { WriteFile(settings_, "[Config]\r\nArea=0010\r\n"); }

    // kst.ini with this SiteBase line (none when empty) and the areas 2 ticked.
    void SettingsWithSiteBase(const std::string& site_base) {
        WriteFile(settings_, "[Config]\r\nArea=0010\r\n" +
                                 (site_base.empty() ? "" : "SiteBase=" + site_base + "\r\n"));
    }

    TempDir dir_;
    const std::string settings_ = dir_.File("kst.ini");
    const std::string page_file_ = dir_.File("run/tmp.dat");
    const ScopedEnv settings_env_{"PALVENOR_SETTINGS_FILE", settings_.c_str()};
    const ScopedEnv page_file_env_{"PALVENOR_PAGE_FILE", page_file_.c_str()};
    const ScopedEnv site_env_{"PALVENOR_SITE_BASE", nullptr};
    const ScopedEnv delay_env_{"PALVENOR_DELAY_MS", nullptr};
};

// The first source that has an address decides, also when that address is
// malformed; an empty value counts as none. A refusal says where to look: the
// malformed value and its source, or the settings file when none was found.
TEST_F(RunSetupTest, FirstSourceThatHasAnAddressWins) {
    const std::string builtin = PALVENOR_TEST_BUILTIN_SITE_BASE;
    const Result<std::string> from_builtin = NormalizeSiteBase(builtin);
    const std::string from_settings = settings_ + msg::kSiteBaseFromSettingsSuffix;
    const struct {
        std::optional<std::string> explicit_value;
        const char* environment;
        std::string settings;
        std::optional<std::string> want;  // nullopt: as the built-in address fares
        std::string refusal_detail = {};
    } cases[] = {
        {"https://explicit.test/", "https://env.test", "https://settings.test",
         "https://explicit.test"},
        {std::nullopt, "https://env.test", "https://settings.test", "https://env.test"},
        {"", "https://env.test", "https://settings.test", "https://env.test"},
        {std::nullopt, "", "https://settings.test/", "https://settings.test"},
        {std::nullopt, nullptr, "https://settings.test", "https://settings.test"},
        {"ftp://explicit.test", "https://env.test", "", "",
         std::string("ftp://explicit.test（") + msg::kSiteBaseFromOption + "）"},
        {std::nullopt, "env.test", "https://settings.test", "",
         std::string("env.test（") + msg::kSiteBaseFromEnvironment + "）"},
        {std::nullopt, nullptr, "https://settings.test/x", "",
         "https://settings.test/x（" + from_settings + "）"},
        {std::nullopt, nullptr, "", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::string what = c.explicit_value.value_or("(none)") + " / " +
                                 (c.environment ? c.environment : "(unset)") + " / " + c.settings;
        const ScopedEnv env("PALVENOR_SITE_BASE", c.environment);
        SettingsWithSiteBase(c.settings);
        const Result<std::string> base = ResolveSiteBase(c.explicit_value, settings_);
        if (!c.want) {
            ASSERT_EQ(base.ok(), from_builtin.ok()) << what;
            if (base.ok()) {
                EXPECT_EQ(*base, *from_builtin);
            } else if (builtin.empty()) {
                EXPECT_EQ(base.error(), (Error{ErrorKind::kSiteBaseMissing, settings_, {}}));
            } else {
                EXPECT_EQ(base.error().detail, builtin + "（" + msg::kSiteBaseBuiltIn + "）");
            }
        } else if (c.want->empty()) {
            ASSERT_FALSE(base.ok()) << what;
            EXPECT_EQ(base.error(), (Error{ErrorKind::kSiteBaseInvalid, c.refusal_detail, {}}))
                << what;
        } else {
            ASSERT_TRUE(base.ok()) << what;
            EXPECT_EQ(*base, *c.want) << what;
        }
    }
}

TEST_F(RunSetupTest, RunTakesWhatItIsGivenAndTheRestFromItsSources) {
    const ScopedEnv stall("PALVENOR_STALL_TIMEOUT", "7");
    const Result<RunConfig> config =
        AssembleRun({"http://127.0.0.1:8080/", std::vector<int>{4, 2}, "/x/out.csv", std::nullopt});
    ASSERT_TRUE(config.ok()) << static_cast<int>(config.error().kind);
    EXPECT_EQ(config->site_base, "http://127.0.0.1:8080");
    EXPECT_EQ(config->areas, (std::vector<int>{4, 2}));
    EXPECT_EQ(config->output_path, "/x/out.csv");
    EXPECT_EQ(config->delay, RunConfig::kDefaultDelay);
    EXPECT_EQ(config->download.stall_timeout_sec, 7);
    // The page file's folder is there before the first page.
    EXPECT_EQ(config->page_file_path, page_file_);
    EXPECT_TRUE(IsDirectory(DirectoryOf(page_file_)));
}

TEST_F(RunSetupTest, AreasComeFromTheSettingsWhenNoneAreGiven) {
    const Result<RunConfig> config =
        AssembleRun({"http://127.0.0.1:1", std::nullopt, "out.csv", std::nullopt});
    ASSERT_TRUE(config.ok());
    EXPECT_EQ(config->areas, std::vector<int>{2});
}

// No area is the first reason not to run, before any address is looked at.
TEST_F(RunSetupTest, NothingRunsWithoutAnAreaOrAnAddress) {
    const struct {
        std::optional<std::vector<int>> areas;
        std::string settings_areas;
        std::optional<std::string> site_base;
        ErrorKind refused;
    } cases[] = {
        {std::vector<int>{}, "1111", "http://127.0.0.1:1", ErrorKind::kNoAreaSelected},
        {std::nullopt, "0000", "http://127.0.0.1:1", ErrorKind::kNoAreaSelected},
        {std::nullopt, "", "not an address", ErrorKind::kNoAreaSelected},
        {std::vector<int>{3}, "", "not an address", ErrorKind::kSiteBaseInvalid},
    };
    for (const auto& c : cases) {
        WriteFile(settings_, "[Config]\r\nArea=" + c.settings_areas + "\r\n");
        const Result<RunConfig> config = AssembleRun({c.site_base, c.areas, "out.csv", {}});
        ASSERT_FALSE(config.ok()) << c.settings_areas;
        EXPECT_EQ(config.error().kind, c.refused) << c.settings_areas;
    }
}

TEST_F(RunSetupTest, PauseIsGivenOrTakenFromTheEnvironment) {
    const struct {
        std::optional<milliseconds> given;
        const char* environment;
        milliseconds want;
    } cases[] = {
        {milliseconds(0), "250", milliseconds(0)},
        {milliseconds(1500), nullptr, milliseconds(1500)},
        {std::nullopt, "250", milliseconds(250)},
        {std::nullopt, "0", milliseconds(0)},
        {std::nullopt, nullptr, RunConfig::kDefaultDelay},
        {std::nullopt, "-5", RunConfig::kDefaultDelay},
        {std::nullopt, "10ms", RunConfig::kDefaultDelay},
        {std::nullopt, "600001", RunConfig::kDefaultDelay},
    };
    for (const auto& c : cases) {
        const ScopedEnv env("PALVENOR_DELAY_MS", c.environment);
        const Result<RunConfig> config =
            AssembleRun({"http://127.0.0.1:1", std::vector<int>{0}, "out.csv", c.given});
        ASSERT_TRUE(config.ok());
        EXPECT_EQ(config->delay, c.want) << (c.environment ? c.environment : "(unset)");
    }
}

// The proxy: the option wins over kst.ini, and kst.ini keeps no password. A
// refusal names the setting and never repeats the user or password.
TEST_F(RunSetupTest, ProxyComesFromTheOptionElseTheSettingsWithoutAPassword) {
    const struct {
        std::optional<std::string> option;
        const char* setting;  // null: no Proxy line
        bool runs;
        ProxyMode mode;
        std::string shown = {};
        std::string refusal_part = {};
    } cases[] = {
        {std::nullopt, nullptr, true, ProxyMode::kDirect},
        {std::nullopt, "", true, ProxyMode::kDirect},
        {std::nullopt, "system", true, ProxyMode::kSystem},
        {std::nullopt, "none", true, ProxyMode::kDirect},
        {std::nullopt, "http://127.0.0.1:3128", true, ProxyMode::kNamed, "http://127.0.0.1:3128"},
        {std::nullopt, "http://taro:hidden@127.0.0.1:3128", false, ProxyMode::kDirect, "",
         "[Config] Proxy にはユーザー名とパスワードを書けません（http://127.0.0.1:3128）"},
        {std::nullopt, "ftp://127.0.0.1:21", false, ProxyMode::kDirect, "",
         "[Config] Proxy を読み取れません: ftp://127.0.0.1:21"},
        {"none", "system", true, ProxyMode::kDirect},
        {"", "http://127.0.0.1:3128", true, ProxyMode::kDirect},
        {"system", "http://127.0.0.1:3128", true, ProxyMode::kSystem},
        // The command line may carry a password for the one run.
        {"http://taro:hidden@127.0.0.1:8080", "system", true, ProxyMode::kNamed,
         "http://127.0.0.1:8080"},
        {"http://taro:hidden@127.0.0.1:99999", nullptr, false, ProxyMode::kDirect, "",
         "--proxy の値を読み取れません: http://127.0.0.1:99999"},
        // A malformed option fails even when the setting would do.
        {"proxy here", "system", false, ProxyMode::kDirect, "", "--proxy の値を読み取れません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option.value_or("(no option)") + " / " + (c.setting ? c.setting : "(none)"));
        WriteFile(settings_, std::string("[Config]\r\nArea=0010\r\n") +
                                 (c.setting ? "Proxy=" + std::string(c.setting) + "\r\n" : ""));
        RunInputs inputs{"http://127.0.0.1:1", std::nullopt, "out.csv", std::nullopt};
        inputs.proxy = c.option;
        const Result<RunConfig> config = AssembleRun(inputs);
        ASSERT_EQ(config.ok(), c.runs) << (config ? "" : config.error().detail);
        if (!c.runs) {
            EXPECT_EQ(config.error().kind, ErrorKind::kBadArgument);
            EXPECT_NE(config.error().detail.find(c.refusal_part), std::string::npos)
                << config.error().detail;
            EXPECT_EQ(config.error().detail.find("hidden"), std::string::npos);
            EXPECT_EQ(config.error().detail.find("taro"), std::string::npos);
            continue;
        }
        EXPECT_EQ(config->download.proxy.mode, c.mode);
        if (c.mode == ProxyMode::kNamed) {
            EXPECT_EQ(config->download.proxy.server.Shown(), c.shown);
        }
    }
}

}  // namespace
}  // namespace palvenor::test
