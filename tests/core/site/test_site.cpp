// The site address: which spellings are taken, and the page addresses built
// on it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/config/areas.h"
#include "core/download/user_agent.h"
#include "core/site/site.h"

namespace palvenor::test {
namespace {

TEST(SiteTest, UserAgentIsTheFull128Characters) {
    // strlen leaves out the terminating zero, so 128 counts visible length only: one character
    // dropped or added fails here, while the wording itself is not compared.
    EXPECT_EQ(std::strlen(kUserAgent), 128u);
}

struct SiteBaseCase {
    const char* raw;
    const char* normalized;  // nullptr: refused
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SiteBaseCase. Without it a failing case would be printed as the raw bytes of its two pointers.
void PrintTo(const SiteBaseCase& c, std::ostream* out) {
    *out << '"' << c.raw << '"';
}

class SiteBaseTest : public ::testing::TestWithParam<SiteBaseCase> {};

// Taken without a trailing slash; refused as missing when empty, else as
// invalid, naming what was given.
TEST_P(SiteBaseTest, IsTakenOrRefused) {
    const std::string raw = GetParam().raw;
    const Result<std::string> base = NormalizeSiteBase(raw);
    // The null check comes first because comparing a std::string with a null const char* is
    // undefined. ASSERT_TRUE then ends the test before a refused result could be dereferenced.
    if (GetParam().normalized != nullptr) {
        ASSERT_TRUE(base.ok()) << raw;
        EXPECT_EQ(*base, GetParam().normalized);
        return;
    }
    ASSERT_FALSE(base.ok()) << raw;
    const Error expected = raw.empty() ? Error{ErrorKind::kSiteBaseMissing, "", ""}
                                       : Error{ErrorKind::kSiteBaseInvalid, raw, ""};
    EXPECT_EQ(base.error(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, SiteBaseTest,
    ::testing::Values(
        SiteBaseCase{"http://example.jp", "http://example.jp"},
        SiteBaseCase{"https://example.jp/", "https://example.jp"},
        SiteBaseCase{"https://example.jp:8443", "https://example.jp:8443"},
        SiteBaseCase{"https://www.sub-site.example.jp:1/", "https://www.sub-site.example.jp:1"},
        SiteBaseCase{"http://127.0.0.1:65535/", "http://127.0.0.1:65535"},
        SiteBaseCase{"https://[::1]", "https://[::1]"},
        SiteBaseCase{"https://[2001:db8::7]:8443/", "https://[2001:db8::7]:8443"},
        SiteBaseCase{"HTTPS://Example.JP", "https://Example.JP"}, SiteBaseCase{"", nullptr},
        SiteBaseCase{"example.jp", nullptr}, SiteBaseCase{"ftp://example.jp", nullptr},
        SiteBaseCase{"file:///etc", nullptr}, SiteBaseCase{"https://", nullptr},
        SiteBaseCase{"https:///", nullptr}, SiteBaseCase{"https://:8443", nullptr},
        SiteBaseCase{"https://example.jp//", nullptr},
        SiteBaseCase{"https://example.jp/area", nullptr},
        SiteBaseCase{"https://example.jp?x=1", nullptr},
        SiteBaseCase{"https://example.jp/?x=1", nullptr},
        SiteBaseCase{"https://example.jp#top", nullptr},
        SiteBaseCase{"https://user@example.jp", nullptr},
        SiteBaseCase{"https://user:pw@example.jp", nullptr},
        SiteBaseCase{"https://exa mple.jp", nullptr}, SiteBaseCase{" https://example.jp", nullptr},
        SiteBaseCase{"https://example.jp\n", nullptr},
        SiteBaseCase{"https://example.jp\x7f", nullptr}, SiteBaseCase{"https://例え.jp", nullptr},
        SiteBaseCase{"https://example.jp:", nullptr}, SiteBaseCase{"https://example.jp:0", nullptr},
        SiteBaseCase{"https://example.jp:65536", nullptr},
        SiteBaseCase{"https://example.jp:80a", nullptr},
        SiteBaseCase{"https://.example.jp", nullptr}, SiteBaseCase{"https://[::1", nullptr},
        SiteBaseCase{"https://[]", nullptr}, SiteBaseCase{"https://[zz::1]", nullptr},
        SiteBaseCase{"https://[::1]x", nullptr}, SiteBaseCase{"https://::1", nullptr}));

TEST(SiteTest, ResultListAddressCarriesTheAreaQuery) {
    // The area number is not what the query carries: 12 becomes area=3, pref=13 and expref=43. The
    // query brings its own leading "&", hence the "?&" in the address.
    const std::string address = ResultListAddress("https://site.test", BuildAreaQuery(12));
    EXPECT_EQ(address,
              "https://site.test/area/search1.php?&search=2&display_flag=1"
              "&area=3&pref=13&expref=43");
}

TEST(SiteTest, DetailAddressCarriesBothSerials) {
    // The two serials differ in value and length, so swapping them anywhere between DetailQuery
    // and the address would show. The base has no trailing slash, as NormalizeSiteBase leaves it,
    // and the path adds its own.
    EXPECT_EQ(DetailAddress("http://127.0.0.1:8080", DetailQuery("1234", "56789")),
              "http://127.0.0.1:8080/area/search2.php?&office_serial=1234&serial=56789"
              "&search=2&kensaku=1");
}

}  // namespace
}  // namespace palvenor::test
