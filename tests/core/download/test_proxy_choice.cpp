// How a proxy is read from what the user typed and from the environment: the
// address kept apart from its user and password, which nothing shown holds.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/download/proxy.h"

namespace palvenor {
namespace {

struct ChoiceCase {
    const char* text;
    bool valid;
    ProxyMode mode;
    const char* shown;  // the server as shown, for kNamed
    const char* user;
    const char* password;
};

const ChoiceCase kChoiceCases[] = {
    {"", true, ProxyMode::kDirect, "", "", ""},
    {"none", true, ProxyMode::kDirect, "", "", ""},
    {" NONE ", true, ProxyMode::kDirect, "", "", ""},
    {"system", true, ProxyMode::kSystem, "", "", ""},
    {"System", true, ProxyMode::kSystem, "", "", ""},
    {"http://127.0.0.1:3128", true, ProxyMode::kNamed, "http://127.0.0.1:3128", "", ""},
    {"HTTP://Proxy.Example.JP:8080/", true, ProxyMode::kNamed, "http://proxy.example.jp:8080", "",
     ""},
    {"proxy.example.jp:8080", true, ProxyMode::kNamed, "http://proxy.example.jp:8080", "", ""},
    {"http://proxy.example.jp", true, ProxyMode::kNamed, "http://proxy.example.jp:80", "", ""},
    {"http://[::1]:3128", true, ProxyMode::kNamed, "http://[::1]:3128", "", ""},
    {"http://taro:s%40cret%3A1@127.0.0.1:3128", true, ProxyMode::kNamed, "http://127.0.0.1:3128",
     "taro", "s@cret:1"},
    {"http://taro@127.0.0.1:3128", true, ProxyMode::kNamed, "http://127.0.0.1:3128", "taro", ""},
    {"http://a:b@c@127.0.0.1:3128", true, ProxyMode::kNamed, "http://127.0.0.1:3128", "a", "b@c"},
    {"https://127.0.0.1:3128", false, ProxyMode::kDirect, "", "", ""},
    {"socks5://127.0.0.1:1080", false, ProxyMode::kDirect, "", "", ""},
    {"http://127.0.0.1:0", false, ProxyMode::kDirect, "", "", ""},
    {"http://127.0.0.1:65536", false, ProxyMode::kDirect, "", "", ""},
    {"http://127.0.0.1:", false, ProxyMode::kDirect, "", "", ""},
    {"http://:3128", false, ProxyMode::kDirect, "", "", ""},
    {"http://127.0.0.1:3128/path", false, ProxyMode::kDirect, "", "", ""},
    {"http://pro xy:3128", false, ProxyMode::kDirect, "", "", ""},
    {"http://[::1:3128", false, ProxyMode::kDirect, "", "", ""},
    {"http://taro:bad%zz@127.0.0.1:3128", false, ProxyMode::kDirect, "", "", ""},
    {"プロキシ:8080", false, ProxyMode::kDirect, "", "", ""},
};

TEST(ProxyChoiceTest, ReadsEveryFormAndKeepsCredentialsApart) {
    for (const ChoiceCase& c : kChoiceCases) {
        SCOPED_TRACE(c.text);
        const Result<ProxyChoice> choice = ParseProxyChoice(c.text);
        ASSERT_EQ(choice.ok(), c.valid);
        if (!c.valid) {
            EXPECT_EQ(choice.error().kind, ErrorKind::kBadArgument);
            continue;
        }
        EXPECT_EQ(choice->mode, c.mode);
        if (c.mode == ProxyMode::kNamed) {
            EXPECT_EQ(choice->server.Shown(), c.shown);
            EXPECT_EQ(choice->server.user, c.user);
            EXPECT_EQ(choice->server.password, c.password);
            EXPECT_EQ(choice->server.HasCredentials(), *c.user != '\0');
        }
    }
}

// A malformed address is told back to the user: never with the password.
TEST(ProxyChoiceTest, MalformedAddressIsToldWithoutItsCredentials) {
    for (const char* text : {"http://taro:hidden@127.0.0.1:99999",
                             "taro:hidden@127.0.0.1:", "http://taro:hidden@127.0.0.1:3128/x"}) {
        SCOPED_TRACE(text);
        const Result<ProxyChoice> choice = ParseProxyChoice(text);
        ASSERT_FALSE(choice.ok());
        EXPECT_EQ(choice.error().detail.find("hidden"), std::string::npos) << choice.error().detail;
        EXPECT_EQ(choice.error().detail.find("taro"), std::string::npos) << choice.error().detail;
        EXPECT_NE(choice.error().detail.find("127.0.0.1"), std::string::npos)
            << choice.error().detail;
    }
}

struct EnvironmentCase {
    const char* name;
    std::map<std::string, std::string> variables;
    const char* url;
    const char* shown;  // empty: directly
};

const EnvironmentCase kEnvironmentCases[] = {
    {"nothing set", {}, "https://site.example.jp/", ""},
    {"https address takes https_proxy",
     {{"https_proxy", "http://s:1"}, {"http_proxy", "http://p:2"}},
     "https://site.example.jp/",
     "http://s:1"},
    {"upper-case HTTPS_PROXY", {{"HTTPS_PROXY", "s:3"}}, "https://site.example.jp/", "http://s:3"},
    {"http address takes http_proxy",
     {{"https_proxy", "http://s:1"}, {"http_proxy", "http://p:2"}},
     "http://site.example.jp/",
     "http://p:2"},
    // A web server's scripts set HTTP_PROXY from a request's Proxy header.
    {"HTTP_PROXY is never taken", {{"HTTP_PROXY", "http://evil:4"}}, "http://site.example.jp/", ""},
    {"all_proxy when the scheme's is unset",
     {{"all_proxy", "http://a:5"}},
     "https://site.example.jp/",
     "http://a:5"},
    {"no_proxy names the host",
     {{"https_proxy", "s:1"}, {"no_proxy", "localhost, site.example.jp"}},
     "https://site.example.jp/",
     ""},
    {"no_proxy names a domain above",
     {{"https_proxy", "s:1"}, {"NO_PROXY", ".example.jp"}},
     "https://site.example.jp:8443/x",
     ""},
    {"no_proxy domain without a dot",
     {{"https_proxy", "s:1"}, {"no_proxy", "example.jp"}},
     "https://site.example.jp/",
     ""},
    {"no_proxy of another domain that ends alike",
     {{"https_proxy", "s:1"}, {"no_proxy", "ample.jp"}},
     "https://site.example.jp/",
     "http://s:1"},
    {"no_proxy star", {{"https_proxy", "s:1"}, {"no_proxy", "*"}}, "https://site.example.jp/", ""},
    {"no_proxy with a port on the entry",
     {{"http_proxy", "s:1"}, {"no_proxy", "127.0.0.1:8080"}},
     "http://127.0.0.1:8080/",
     ""},
    {"unreadable proxy variable goes direct",
     {{"https_proxy", "socks5://s:1"}},
     "https://site.example.jp/",
     ""},
};

TEST(EnvironmentProxyTest, FollowsTheVariablesAsTheSystemsToolsDo) {
    for (const EnvironmentCase& c : kEnvironmentCases) {
        SCOPED_TRACE(c.name);
        const auto lookup = [&](const char* name) {
            const auto found = c.variables.find(name);
            return found == c.variables.end() ? std::string() : found->second;
        };
        const std::optional<ProxyServer> proxy = EnvironmentProxyFor(c.url, lookup);
        EXPECT_EQ(proxy ? proxy->Shown() : std::string(), c.shown);
    }
}

}  // namespace
}  // namespace palvenor
