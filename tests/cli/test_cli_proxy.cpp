// The built program through a forward proxy on the loopback: the same file
// as a direct run, the user's password nowhere it could be read back, and a
// broken proxy told as the proxy's and ending the run as a lost site.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "cli/cli_texts.h"
#include "core/base/messages.h"
#include "core/base/text_format.h"
#include "file_text.h"
#include "standin/certificate.h"
#include "standin/standin_site.h"

namespace palvenor::cli {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using test::Contains;
using test::ReadFile;

constexpr auto kRunTimeout = seconds(60);
constexpr char kUser[] = "taro";
constexpr char kPassword[] = "Hid-den7pw";
// The areas: a few lists and detail pages, and one area with no entries.
constexpr char kAreas[] = "12,52";

// A loopback port that refuses connections: bound, never listening.
class RefusingPort {
public:
    RefusingPort() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            port_ = ntohs(address.sin_port);
        }
    }
    ~RefusingPort() { close(fd_); }
    std::string Address(const char* scheme) const {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_);
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

// The test library's forward proxy as a child process: its port once it
// listens, its counts once stopped.
class ForwardProxy {
public:
    ForwardProxy(const std::string& folder, const std::string& auth) : folder_(folder) {
        std::vector<std::string> argv = {PALVENOR_PYTHON3, PALVENOR_FORWARD_PROXY};
        if (!auth.empty()) {
            argv.insert(argv.end(), {"--auth", auth});
        }
        child_ = std::make_unique<test::ChildProcess>(argv, test::CleanEnvironment(), folder_,
                                                      Out(), folder_ + "/proxy-err.txt");
        for (int tries = 0; tries < 200 && port_ == 0; ++tries) {
            std::istringstream out(ReadFile(Out()));
            std::string word;
            if (!(out >> word >> port_) || word != "port") {
                port_ = 0;
                std::this_thread::sleep_for(milliseconds(50));
            }
        }
    }

    int Port() const { return port_; }
    std::string Address() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // What it served, by name ("connections", "requests", "tunnels", ...).
    std::map<std::string, int> Stop() {
        child_->Signal(SIGTERM);
        child_->Wait(seconds(10));
        std::map<std::string, int> counts;
        std::istringstream out(ReadFile(Out()));
        std::string name;
        for (int value = 0; out >> name >> value;) {
            counts[name] = value;
        }
        return counts;
    }

private:
    std::string Out() const { return folder_ + "/proxy-out.txt"; }

    std::string folder_;
    std::unique_ptr<test::ChildProcess> child_;
    int port_ = 0;
};

struct RunResult {
    int exit_code = -1;  // -1: killed after the time-out
    std::string out;
    std::string err;
};

// Every file under folder, read whole, with its path.
std::string AllFilesUnder(const std::string& folder) {
    std::string all;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(test::Utf8Path(folder), error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_regular_file()) {
            const std::u8string name = it->path().u8string();
            const std::string path(name.begin(), name.end());
            all += path + "\n" + ReadFile(path) + "\n";
        }
    }
    return all;
}

class CliProxyTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "palvenor プロキシ XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        std::filesystem::create_directories(Path("作業 フォルダ"));
        std::ofstream(Path("kst.ini"), std::ios::binary) << "[Config]\r\nArea=1\r\n";
    }
    void TearDown() override {
        if (site_) {
            site_->Stop();
        }
        std::filesystem::remove_all(dir_);
    }

    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    std::string Work(const std::string& name) const { return Path("作業 フォルダ/" + name); }

    void StartSite(bool tls) {
        standin::Options options;
        if (tls) {
            options.cert_file = Path("site-cert.pem");
            options.key_file = Path("site-key.pem");
            ASSERT_TRUE(standin::MakeSelfSignedCertificate(options.cert_file, options.key_file));
        }
        site_ = std::make_unique<standin::StandinSite>(options);
        ASSERT_TRUE(site_->Start(0));
        site_base_ = site_->BaseUrl();
    }

    // The command line's files all in the test's folder; no proxy variable
    // of the developer's shell, only those given.
    std::vector<std::string> ChildEnvironment(const std::vector<std::string>& extra) const {
        std::vector<std::string> env;
        for (std::string& entry : test::CleanEnvironment()) {
            const std::string name = entry.substr(0, entry.find('='));
            std::string lowered = name;
            for (char& c : lowered) {
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            if (lowered.find("proxy") == std::string::npos) {
                env.push_back(std::move(entry));
            }
        }
        env.push_back("PALVENOR_SITE_BASE=" + site_base_);
        env.push_back("PALVENOR_PAGE_FILE=" + Path("tmp.dat"));
        env.push_back("PALVENOR_LOCK_FILE=" + Path("palvenor.lock"));
        env.push_back("PALVENOR_SETTINGS_FILE=" + Path("kst.ini"));
        env.push_back("PALVENOR_JOURNAL_DIR=" + Path("journal"));
        env.push_back("PALVENOR_CA_FILE=" + Path("site-cert.pem"));
        env.insert(env.end(), extra.begin(), extra.end());
        return env;
    }

    RunResult Run(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
        std::vector<std::string> argv = {PALVENOR_CLI_PATH, "--delay-ms", "0"};
        argv.insert(argv.end(), args.begin(), args.end());
        test::ChildProcess child(argv, ChildEnvironment(env), Work(""), Path("out.txt"),
                                 Path("err.txt"));
        EXPECT_TRUE(child.Started());
        RunResult result;
        result.exit_code = child.Wait(kRunTimeout).value_or(-1);
        result.out = ReadFile(Path("out.txt"));
        result.err = ReadFile(Path("err.txt"));
        return result;
    }

    // The default file of a direct run, then removed for the run to compare;
    // direct_requests_ the pages it asked for.
    std::string DirectRunBytes() {
        const RunResult direct = Run({"--areas", kAreas});
        EXPECT_EQ(direct.exit_code, 0) << direct.err;
        const std::string bytes = ReadFile(Work(msg::kDefaultOutputName));
        std::filesystem::remove(test::Utf8Path(Work(msg::kDefaultOutputName)));
        direct_requests_ = site_->Requests().size();
        site_->ClearRequests();
        return bytes;
    }

    std::string dir_;
    std::unique_ptr<standin::StandinSite> site_;
    std::string site_base_;
    size_t direct_requests_ = 0;
};

// http is passed on by the proxy over one kept connection; https goes
// through one tunnel, the certificate checked end to end against the
// stand-in's own authority. Either way the file is byte for byte the direct
// run's, and a password given on the command line passes the proxy and
// appears in nothing the program writes or says.
TEST_F(CliProxyTest, ThroughTheProxyTheFileIsTheDirectRunsAndThePasswordStaysUnseen) {
    const struct {
        bool tls;
        bool with_credentials;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tls ? "https" : "http") +
                     (c.with_credentials ? " with a password" : ""));
        StartSite(c.tls);
        const std::string direct = DirectRunBytes();
        ASSERT_FALSE(direct.empty());
        const size_t direct_requests = direct_requests_;
        ASSERT_GT(direct_requests, 2u);
        ForwardProxy proxy(dir_, c.with_credentials ? std::string(kUser) + ":" + kPassword : "");
        ASSERT_NE(proxy.Port(), 0);
        const std::string address = c.with_credentials
                                        ? "http://" + std::string(kUser) + ":" + kPassword +
                                              "@127.0.0.1:" + std::to_string(proxy.Port())
                                        : proxy.Address();
        const RunResult result = Run({"--areas", kAreas, "--proxy", address});
        const std::map<std::string, int> counts = proxy.Stop();
        EXPECT_EQ(result.exit_code, 0) << result.err;
        EXPECT_EQ(ReadFile(Work(msg::kDefaultOutputName)), direct);
        EXPECT_EQ(site_->Requests().size(), direct_requests);
        EXPECT_EQ(counts.at("connections"), 1) << "the connection to the proxy was not kept";
        EXPECT_EQ(counts.at("requests"), c.tls ? 0 : static_cast<int>(direct_requests));
        EXPECT_EQ(counts.at("tunnels"), c.tls ? 1 : 0);
        EXPECT_EQ(counts.at("refused"), 0);
        EXPECT_EQ(counts.at("credentials-seen") > 0, c.with_credentials);
        EXPECT_FALSE(Contains(result.out + result.err, kPassword));
        EXPECT_FALSE(Contains(AllFilesUnder(Path("journal")), kPassword));
        EXPECT_FALSE(Contains(ReadFile(Path("kst.ini")), kPassword));
        EXPECT_FALSE(Contains(ReadFile(Path("kst.ini")), "Proxy"));
        site_->Stop();
        std::filesystem::remove(test::Utf8Path(Work(msg::kDefaultOutputName)));
    }
}

// Whatever part of the way fails, the run ends as one whose site cannot be
// reached (exit 3, the header alone in the file), and the message names the
// proxy, without the password, as the one at fault; the site is never
// blamed.
TEST_F(CliProxyTest, BrokenProxyIsToldAsTheProxysAndLosesTheSite) {
    const RefusingPort dead;
    const struct {
        const char* name;
        const char* site_scheme;  // the site is dead too when set
        bool proxy_dead;
        bool wrong_password;
        const char* format;
    } cases[] = {
        {"dead upstream, http", "http", false, false, msg::kProxyFailedLostFormat},
        {"dead upstream, https", "https", false, false, msg::kProxyFailedLostFormat},
        {"nothing listening", nullptr, true, false, msg::kProxyUnreachableLostFormat},
        {"password refused", nullptr, false, true, msg::kProxyAuthLostFormat},
    };
    StartSite(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.site_scheme) {
            site_base_ = dead.Address(c.site_scheme);
        }
        ForwardProxy proxy(dir_, std::string(kUser) + ":" + kPassword);
        ASSERT_NE(proxy.Port(), 0);
        const std::string shown = c.proxy_dead ? dead.Address("http") : proxy.Address();
        const std::string password = c.wrong_password ? "wrong-guess" : kPassword;
        const std::string address =
            "http://" + std::string(kUser) + ":" + password + "@" + shown.substr(7);
        const auto started = std::chrono::steady_clock::now();
        const RunResult result = Run({"--areas", "all", "--proxy", address, "--output", "out"});
        proxy.Stop();
        EXPECT_LT(std::chrono::steady_clock::now() - started, seconds(30));
        EXPECT_EQ(result.exit_code, 3) << result.err;
        EXPECT_TRUE(Contains(result.err, "palvenor-cli: " + Formatted(c.format, shown.c_str())))
            << result.err;
        EXPECT_FALSE(Contains(result.err, "サイトに接続できませんでした（")) << result.err;
        EXPECT_FALSE(Contains(result.out + result.err, password));
        EXPECT_FALSE(Contains(AllFilesUnder(Path("journal")), password));
        EXPECT_FALSE(Contains(result.err, text::kTryProxySystem)) << result.err;
        EXPECT_EQ(ReadFile(Work("out.csv")).find('\n'), ReadFile(Work("out.csv")).size() - 1);
        site_base_ = site_->BaseUrl();
    }
}

// "system" is the environment's proxy here; a run that could not reach the
// site directly while one is set up says how to go through it, once.
TEST_F(CliProxyTest, SystemProxyIsTheEnvironmentsAndIsOfferedAfterADirectFailure) {
    StartSite(false);
    const std::string direct = DirectRunBytes();
    ForwardProxy proxy(dir_, "");
    ASSERT_NE(proxy.Port(), 0);
    const std::vector<std::string> proxy_env = {"http_proxy=" + proxy.Address()};

    const RunResult through = Run({"--areas", kAreas, "--proxy", "system"}, proxy_env);
    EXPECT_EQ(through.exit_code, 0) << through.err;
    EXPECT_EQ(ReadFile(Work(msg::kDefaultOutputName)), direct);

    // Set up but not chosen: the run goes direct, as always.
    std::ofstream(Path("kst.ini"), std::ios::binary) << "[Config]\r\nArea=1\r\nProxy=none\r\n";
    const RunResult ignored = Run({"--areas", kAreas}, proxy_env);
    EXPECT_EQ(ignored.exit_code, 0) << ignored.err;
    const std::map<std::string, int> counts = proxy.Stop();
    EXPECT_EQ(counts.at("requests"), static_cast<int>(direct_requests_));
    EXPECT_EQ(site_->Requests().size(), 2 * direct_requests_);

    const RefusingPort dead;
    site_base_ = dead.Address("http");
    const struct {
        std::vector<std::string> env;
        bool advised;
    } advice_cases[] = {{proxy_env, true}, {{"https_proxy=http://127.0.0.1:9"}, true}, {{}, false}};
    for (const auto& c : advice_cases) {
        const RunResult lost = Run({"--areas", "0", "--output", "lost"}, c.env);
        EXPECT_EQ(lost.exit_code, 3) << lost.err;
        EXPECT_TRUE(Contains(lost.err, "サイトに接続できませんでした（")) << lost.err;
        EXPECT_EQ(Contains(lost.err, "palvenor-cli: " + std::string(text::kTryProxySystem)),
                  c.advised)
            << lost.err;
    }
}

// kst.ini never holds a password: one written there stops the run before it
// fetches anything, and the message does not repeat it.
TEST_F(CliProxyTest, PasswordInTheSettingsFileIsRefused) {
    StartSite(false);
    const std::string settings = std::string("[Config]\r\nArea=1\r\nProxy=http://") + kUser + ":" +
                                 kPassword + "@127.0.0.1:3128\r\n";
    std::ofstream(Path("kst.ini"), std::ios::binary) << settings;
    const RunResult result = Run({"--areas", kAreas});
    EXPECT_EQ(result.exit_code, 2) << result.err;
    EXPECT_TRUE(Contains(result.err, "[Config] Proxy にはユーザー名とパスワードを書けません"))
        << result.err;
    EXPECT_FALSE(Contains(result.err, kPassword)) << result.err;
    EXPECT_TRUE(site_->Requests().empty());
    EXPECT_EQ(ReadFile(Path("kst.ini")), settings);
}

}  // namespace
}  // namespace palvenor::cli
