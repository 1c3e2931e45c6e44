// The site address: which spellings are taken, where it comes from, and the
// page addresses built on it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/areas.h"
#include "core/messages.h"
#include "core/site.h"
#include "loopback.h"

namespace palvenor::test {
namespace {

// The download test compares the header sent with this same constant, so a shortened text would
// still pass there. Only the length check here would notice it.
TEST(SiteTest, UserAgentIsTheFull128Characters) {
    EXPECT_EQ(std::strlen(kUserAgent), 128u);
}

struct GoodBase {
    const char* raw;
    const char* normalized;
};

// GoogleTest finds this by the argument's type and uses it to show the parameter. Without it the
// struct is printed as raw bytes, which here are pointer values that say nothing and can change
// between runs.
void PrintTo(const GoodBase& c, std::ostream* out) {
    *out << '"' << c.raw << '"';
}

// Holds no state; it only ties the parameter type to the tests below.
class GoodSiteBaseTest : public ::testing::TestWithParam<GoodBase> {};

TEST_P(GoodSiteBaseTest, IsTakenWithoutItsTrailingSlash) {
    // A known text is put in first, so that the last check can show that success leaves the
    // caller's message alone.
    std::string error = "untouched";
    const auto base = NormalizeSiteBase(GetParam().raw, &error);
    ASSERT_TRUE(base.has_value()) << GetParam().raw;
    EXPECT_EQ(*base, GetParam().normalized);
    EXPECT_EQ(error, "untouched");
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, GoodSiteBaseTest,
    ::testing::Values(GoodBase{"http://example.jp", "http://example.jp"},
                      GoodBase{"https://example.jp/", "https://example.jp"},
                      GoodBase{"https://example.jp:8443", "https://example.jp:8443"},
                      GoodBase{"https://www.sub-site.example.jp:1/",
                               "https://www.sub-site.example.jp:1"},
                      GoodBase{"http://127.0.0.1:65535/", "http://127.0.0.1:65535"},
                      GoodBase{"https://[::1]", "https://[::1]"},
                      GoodBase{"https://[2001:db8::7]:8443/", "https://[2001:db8::7]:8443"},
                      GoodBase{"HTTPS://Example.JP", "https://Example.JP"}));

struct BadBase {
    const char* raw;
    const char* message;
};

void PrintTo(const BadBase& c, std::ostream* out) {
    *out << '"' << c.raw << '"';
}

class BadSiteBaseTest : public ::testing::TestWithParam<BadBase> {};

TEST_P(BadSiteBaseTest, IsRefusedWithAMessage) {
    // Starts empty, so the text compared below can only have been put there by the refused call.
    std::string error;
    EXPECT_FALSE(NormalizeSiteBase(GetParam().raw, &error).has_value()) << GetParam().raw;
    EXPECT_EQ(error, GetParam().message) << GetParam().raw;
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, BadSiteBaseTest,
    ::testing::Values(BadBase{"", msg::kSiteBaseMissing},
                      BadBase{"example.jp", msg::kSiteBaseInvalid},
                      BadBase{"ftp://example.jp", msg::kSiteBaseInvalid},
                      BadBase{"file:///etc", msg::kSiteBaseInvalid},
                      BadBase{"https://", msg::kSiteBaseInvalid},
                      BadBase{"https:///", msg::kSiteBaseInvalid},
                      BadBase{"https://:8443", msg::kSiteBaseInvalid},
                      BadBase{"https://example.jp//", msg::kSiteBaseInvalid},
                      BadBase{"https://example.jp/area", msg::kSiteBaseInvalid},
                      BadBase{"https://example.jp?x=1", msg::kSiteBaseInvalid},
                      BadBase{"https://example.jp/?x=1", msg::kSiteBaseInvalid},
                      BadBase{"https://example.jp#top", msg::kSiteBaseInvalid},
                      BadBase{"https://user@example.jp", msg::kSiteBaseInvalid},
                      BadBase{"https://user:pw@example.jp", msg::kSiteBaseInvalid},
                      BadBase{"https://exa mple.jp", msg::kSiteBaseInvalid},
                      BadBase{" https://example.jp", msg::kSiteBaseInvalid},
                      BadBase{"https://example.jp\n", msg::kSiteBaseInvalid},
                      BadBase{"https://example.jp\x7f", msg::kSiteBaseInvalid},
                      BadBase{"https://例え.jp", msg::kSiteBaseInvalid},
                      BadBase{"https://example.jp:", msg::kSiteBaseInvalid},
                      BadBase{"https://example.jp:0", msg::kSiteBaseInvalid},
                      BadBase{"https://example.jp:65536", msg::kSiteBaseInvalid},
                      BadBase{"https://example.jp:80a", msg::kSiteBaseInvalid},
                      BadBase{"https://.example.jp", msg::kSiteBaseInvalid},
                      BadBase{"https://[::1", msg::kSiteBaseInvalid},
                      BadBase{"https://[]", msg::kSiteBaseInvalid},
                      BadBase{"https://[zz::1]", msg::kSiteBaseInvalid},
                      BadBase{"https://[::1]x", msg::kSiteBaseInvalid},
                      BadBase{"https://::1", msg::kSiteBaseInvalid}));

// The order is the explicit value, the environment, the settings file, then the built-in address.
// An empty value counts as absent and passes the choice on, as the second and third rows show.
TEST(SiteTest, FirstSourceThatHasAnAddressWins) {
    const TempDir dir;
    const std::string settings = dir.File("kst.ini");
    // This file is never written, so the last row has no source left but the built-in address.
    const std::string none = dir.File("absent.ini");
    // The line ends are CR LF and another key comes first: the address has to be found by its key
    // and come out without the "\r".
    WriteFile(settings, "[Config]\r\nArea=1\r\nSiteBase=https://from-settings.test\r\n");
    const struct {
        const char* explicit_value;
        const char* environment;
        const std::string* settings_path;
        const char* want;
    } cases[] = {
        {"https://explicit.test", "https://env.test", &settings, "https://explicit.test"},
        {"", "https://env.test", &settings, "https://env.test"},
        {"", "", &settings, "https://from-settings.test"},
        {"", nullptr, &settings, "https://from-settings.test"},
        {"", nullptr, &none, PALVENOR_TEST_BUILTIN_SITE_BASE},
    };
    for (const auto& c : cases) {
        const ScopedEnv env("PALVENOR_SITE_BASE", c.environment);
        EXPECT_EQ(FindSiteBase(c.explicit_value, *c.settings_path), c.want);
    }
}

// Area 12 gives pref=13, as areas are counted from zero. The query begins with "&", so the address
// has "?&" in it, and the test server in the engine's tests relies on that exact form.
TEST(SiteTest, ResultListAddressCarriesTheAreaQuery) {
    const std::string address = ResultListAddress("https://site.test", BuildAreaQuery(12));
    EXPECT_EQ(address,
              "https://site.test/area/search1.php?&search=2&display_flag=1"
              "&area=3&pref=13&expref=43");
}

// The office serial comes first and the other second. Swapping the two arguments would still build
// a well-formed address, so the test uses serials of different lengths.
TEST(SiteTest, DetailAddressCarriesBothSerials) {
    EXPECT_EQ(DetailAddress("http://127.0.0.1:8080", DetailQuery("1234", "56789")),
              "http://127.0.0.1:8080/area/search2.php?&office_serial=1234&serial=56789"
              "&search=2&kensaku=1");
}

}  // namespace
}  // namespace palvenor::test
