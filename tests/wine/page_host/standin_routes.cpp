#include "standin_routes.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

#include "standin_wire.h"

namespace palvenor::test {

namespace {

// The pattern must match the whole path, so longer routes append their tail to it; the port is
// matches[1] in all of them.
const char kSite[] = R"(/standins/(\d+))";

// A fresh folder for a site's certificate and key.
std::string MakeFolder() {
    // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable string, and
    // it holds the folder's path afterwards.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "palvenor-page-host-XXXXXX").string();
    return mkdtemp(pattern.data()) == nullptr ? std::string() : pattern;
}

std::string ReadAll(const std::string& path) {
    std::ostringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
}

// "MICROSECONDS FAULTED TARGET USER_AGENT" for every request the site had.
std::string RequestLines(const standin::StandinSite& site) {
    std::string lines;
    for (const standin::RequestRecord& r : site.Requests()) {
        const auto since = r.arrival.time_since_epoch();
        // The user agent goes last because it may hold spaces: a reader takes three fields and
        // then the rest of the line.
        lines +=
            std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(since).count()) +
            " " + (r.faulted ? "1 " : "0 ") + r.target + " " + r.user_agent + "\n";
    }
    return lines;
}

void AnswerCertificate(httplib::Response& response) {
    const std::string folder = MakeFolder();
    const std::string cert = folder + "/cert.pem", key = folder + "/key.pem";
    // The folder is tested first, so that without one no certificate is made at "/cert.pem".
    if (folder.empty() || !standin::MakeSelfSignedCertificate(cert, key)) {
        response.status = 500;
    } else {
        // Both files are read into the answer before the folder is removed below; only the text
        // outlasts this call.
        response.set_content(PemPairText(ReadAll(cert), ReadAll(key)), "text/plain");
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace

struct StandinRoutes::Hosted {
    // The order matters: the stop task uses site through this, so it must end before site goes,
    // and the folder goes last because the site was given paths into it. The error_code form keeps
    // a failed removal from throwing out of the destructor.
    ~Hosted() {
        WaitForStop();
        site.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    // A stop waits for the site's kept connections to close, which under
    // Wine outlive the test's handles by seconds: the test is answered at
    // once, and only a start again waits for it.
    void StopInBackground() {
        // An earlier stop has to end first, so that two Stop calls on one site do not overlap.
        WaitForStop();
        stopping = std::async(std::launch::async, [this] { site->Stop(); });
    }
    void WaitForStop() {
        // No future is valid before the first stop. wait, unlike get, leaves it valid, so further
        // calls find it finished and return at once.
        if (stopping.valid()) {
            stopping.wait();
        }
    }

    std::string folder;  // the certificate and key, for a site over TLS
    std::unique_ptr<standin::StandinSite> site;
    std::future<void> stopping;
};

void StandinRoutes::Start(const httplib::Request& request, httplib::Response& response) {
    SiteRequest wanted = ParseSiteRequest(request.body);
    auto hosted = std::make_shared<Hosted>();
    if (!wanted.cert_pem.empty() && !wanted.key_pem.empty()) {
        hosted->folder = MakeFolder();
        wanted.options.cert_file = hosted->folder + "/cert.pem";
        wanted.options.key_file = hosted->folder + "/key.pem";
        // These streams are temporaries, closed at the end of their statement, so both files are
        // complete before the site is made and started.
        std::ofstream(wanted.options.cert_file, std::ios::binary) << wanted.cert_pem;
        std::ofstream(wanted.options.key_file, std::ios::binary) << wanted.key_pem;
    }
    hosted->site = std::make_unique<standin::StandinSite>(wanted.options);
    // Port 0 leaves the choice open, which is why Port() is read only after the start. On failure
    // hosted is the sole owner, and its destructor removes the folder.
    if (!hosted->site->Start(0)) {
        response.status = 500;
        return;
    }
    const std::string port = std::to_string(hosted->site->Port());
    std::lock_guard lock(mutex_);
    sites_[port] = std::move(hosted);
    response.set_content(port + "\n", "text/plain");
}

void StandinRoutes::SetFaults(Hosted& hosted, const std::string& body,
                              httplib::Response& response) {
    const std::string verb = body.substr(0, body.find('\n'));
    // A body of just "clear" has size 5 and the rule would begin at 6, where substr throws; the
    // minimum makes it 5 and the rule empty.
    const std::string rule = body.substr(std::min(body.size(), verb.size() + 1));
    if (verb == "set") {
        hosted.site->SetFault(ParseFaultRule(rule));
    } else if (verb == "add") {
        hosted.site->AddFault(ParseFaultRule(rule));
    } else if (verb == "clear") {
        hosted.site->ClearFaults();
    } else {
        response.status = 400;
    }
}

void StandinRoutes::Install(httplib::Server& control) {
    control.Post("/standins", [this](const httplib::Request& request, httplib::Response& response) {
        Start(request, response);
    });
    control.Post("/certificates", [](const httplib::Request&, httplib::Response& response) {
        AnswerCertificate(response);
    });
    // Every other route names a site; one this host does not have is 404.
    const auto on_site = [this](auto act) {
        // act is captured by copy, since on_site has long returned when a request calls the
        // handler.
        return [this, act](const httplib::Request& request, httplib::Response& response) {
            const std::shared_ptr<Hosted> hosted = Find(request.matches[1]);
            if (hosted == nullptr) {
                response.status = 404;
                return;
            }
            act(*hosted, request, response);
        };
    };
    using Request = const httplib::Request&;
    using Response = httplib::Response&;
    control.Post(std::string(kSite) + "/start", on_site([](Hosted& h, Request r, Response out) {
                     // The stop may still be running, and the site must have let go of its port
                     // before it starts on it again. The port comes from the path, so the site
                     // keeps the name it has in the map.
                     h.WaitForStop();
                     if (!h.site->Start(std::atoi(r.matches[1].str().c_str()))) {
                         out.status = 500;
                     }
                 }));
    control.Post(std::string(kSite) + "/stop",
                 on_site([](Hosted& h, Request, Response) { h.StopInBackground(); }));
    control.Post(
        std::string(kSite) + "/faults",
        on_site([this](Hosted& h, Request r, Response out) { SetFaults(h, r.body, out); }));
    control.Get(std::string(kSite) + "/requests", on_site([](Hosted& h, Request, Response out) {
                    out.set_content(RequestLines(*h.site), "text/plain");
                }));
    control.Delete(std::string(kSite) + "/requests",
                   on_site([](Hosted& h, Request, Response) { h.site->ClearRequests(); }));
    control.Get(std::string(kSite) + "/connections", on_site([](Hosted& h, Request, Response out) {
                    // "12 3" means 12 connections and 3 resumed sessions.
                    out.set_content(std::to_string(h.site->Connections()) + " " +
                                        std::to_string(h.site->ResumedSessions()) + "\n",
                                    "text/plain");
                }));
    control.Delete(kSite, [this](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(mutex_);
        const auto found = sites_.find(request.matches[1]);
        if (found == sites_.end()) {
            response.status = 404;
            return;
        }
        // Hosted's destructor may wait for a stop, so the site goes to ending_ and is not left for
        // erase to destroy under the lock.
        ending_.End(std::move(found->second));
        sites_.erase(found);
    });
}

std::shared_ptr<StandinRoutes::Hosted> StandinRoutes::Find(const std::string& port) {
    std::lock_guard lock(mutex_);
    const auto found = sites_.find(port);
    return found == sites_.end() ? nullptr : found->second;
}

}  // namespace palvenor::test
