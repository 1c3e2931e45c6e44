// The stand-in site for the Windows tests: a site the page host on the Linux
// side runs with these options, driven through its control routes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "page_host_call.h"
#include "standin/standin_site.h"
#include "standin_wire.h"

namespace palvenor::standin {

namespace {

// The bytes are taken unchanged; a file that cannot be opened gives an empty text.
std::string ReadAll(const std::string& path) {
    std::ostringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
}

// EXPECT_EQ records a failure without ending the test, so callers go on with the answer and must
// cope with an empty body.
test::HostAnswer Expect200(const test::HostAnswer& answer, const std::string& what) {
    EXPECT_EQ(answer.status, 200) << "page host, stand-in site, " << what << ": " << answer.error;
    return answer;
}

}  // namespace

// What the site should be and where it runs. The port doubles as the state: while it is empty the
// host has no site for this object, and Start makes one.
struct StandinSite::Impl {
    std::string Path(const char* tail = "") const { return "/standins/" + port + tail; }
    void SendFault(const char* verb, const std::string& rule) {
        // The inner parentheses make a std::string first; verb + "\n" alone would add two pointers
        // and not compile. "set" with the rule "mode 2\n" is sent as "set\nmode 2\n".
        Expect200(test::CallPageHost(L"POST", Path("/faults"), verb + ("\n" + rule)), verb);
    }

    test::SiteRequest wanted;
    std::string port;  // the host's name for the site; empty until it runs
};

StandinSite::StandinSite(Options options) : impl_(std::make_unique<Impl>()) {
    // The files are read here and sent as text later, so they need not exist after the
    // constructor. With only one of them named, the site is a plain one.
    if (!options.cert_file.empty() && !options.key_file.empty()) {
        impl_->wanted.cert_pem = ReadAll(options.cert_file);
        impl_->wanted.key_pem = ReadAll(options.key_file);
    }
    // Moved last, since the lines above still read the paths from options.
    impl_->wanted.options = std::move(options);
}

StandinSite::~StandinSite() {
    // A site that was not started has nothing at the host to end.
    if (!impl_->port.empty()) {
        Expect200(test::CallPageHost(L"DELETE", impl_->Path()), "ending it");
    }
}

// The first start sends the options and learns the port; later ones only restart that site on the
// port it has. After Start(0) gave 4711, Start(4711) brings the same site back, and the argument
// is not looked at.
bool StandinSite::Start(int port) {
    if (impl_->port.empty()) {
        if (port != 0) {
            return false;  // the host picks the port of a new site
        }
        const test::HostAnswer made =
            test::CallPageHost(L"POST", "/standins", test::SiteRequestText(impl_->wanted));
        // Extraction drops the line end, so "4711\n" gives "4711"; an empty answer leaves the port
        // empty, and the next Start(0) asks for a new site again.
        std::istringstream(made.body) >> impl_->port;
        return made.status == 200 && !impl_->port.empty();
    }
    return test::CallPageHost(L"POST", impl_->Path("/start")).status == 200;
}

int StandinSite::Port() const {
    // Gives 0 until the site has a port, as atoi does for an empty text.
    return std::atoi(impl_->port.c_str());
}

// Over TLS the site is addressed as localhost, which its certificate names
// besides 127.0.0.1: Wine matches no IP address in a certificate.
std::string StandinSite::BaseUrl() const {
    const bool tls = !impl_->wanted.cert_pem.empty();
    return (tls ? "https://localhost:" : "http://127.0.0.1:") + impl_->port;
}

void StandinSite::Stop() {
    // The port is kept, so that Start can bring the site back at the same address. The host
    // answers before the stop has ended; its start route waits for it.
    if (!impl_->port.empty()) {
        Expect200(test::CallPageHost(L"POST", impl_->Path("/stop")), "stopping it");
    }
}

// The arrival times are the host's clock: only their differences mean anything.
std::vector<RequestRecord> StandinSite::Requests() const {
    const test::HostAnswer answer =
        Expect200(test::CallPageHost(L"GET", impl_->Path("/requests")), "its requests");
    std::vector<RequestRecord> records;
    std::istringstream lines(answer.body);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        long long micros = 0;
        int faulted = 0;
        RequestRecord record;
        // In "1500 0 /a Some Agent" the extractions stop after "/a"; get then drops the one space,
        // and getline takes "Some Agent" whole, spaces included.
        fields >> micros >> faulted >> record.target;
        fields.get();
        std::getline(fields, record.user_agent);
        // The microseconds are converted to the clock's own unit, since a time_point takes no
        // other duration here.
        record.arrival = std::chrono::steady_clock::time_point(
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::microseconds(micros)));
        record.faulted = faulted != 0;
        records.push_back(std::move(record));
    }
    return records;
}

void StandinSite::ClearRequests() {
    Expect200(test::CallPageHost(L"DELETE", impl_->Path("/requests")), "forgetting requests");
}

int StandinSite::Connections() const {
    const test::HostAnswer answer =
        Expect200(test::CallPageHost(L"GET", impl_->Path("/connections")), "its connections");
    int connections = 0;
    // The answer holds two numbers, "12 3"; only the first is read here, and ResumedSessions reads
    // past it to the second.
    std::istringstream(answer.body) >> connections;
    return connections;
}

int StandinSite::ResumedSessions() const {
    const test::HostAnswer answer =
        Expect200(test::CallPageHost(L"GET", impl_->Path("/connections")), "its connections");
    // The zeros stand when the call failed, because extraction from an empty text leaves its
    // targets untouched.
    int connections = 0, resumed = 0;
    std::istringstream(answer.body) >> connections >> resumed;
    return resumed;
}

void StandinSite::SetFault(const FaultRule& rule) {
    impl_->SendFault("set", test::FaultRuleText(rule));
}

void StandinSite::AddFault(const FaultRule& rule) {
    impl_->SendFault("add", test::FaultRuleText(rule));
}

void StandinSite::ClearFaults() {
    // The empty rule makes the body "clear\n"; the host does not parse a rule for this verb.
    impl_->SendFault("clear", "");
}

}  // namespace palvenor::standin
