/*
 * Runs download sites for tests in another process, driven over HTTP. A POST to /downloads starts
 * a site and answers with its port, which names that site in later paths: POST there sets its
 * answer, GET reads what it has counted or received, DELETE ends it. Handlers share the map of
 * sites under one mutex and hold it only for the map, not while a site works.
 */
#include "download_routes.h"

#include "download_wire.h"

namespace palvenor::test {

namespace {

// The port is capture 1, so a group in a path added after it is capture 2.
const std::string kSite = R"(/downloads/(\d+))";

}  // namespace

void DownloadRoutes::Install(httplib::Server& control) {
    control.Post("/downloads",
                 [this](const httplib::Request&, httplib::Response& response) { Make(response); });
    control.Post(kSite, [this](const httplib::Request& request, httplib::Response& response) {
        const std::shared_ptr<DownloadSite> site = Find(request.matches[1]);
        const std::optional<Answer> answer = ReadAnswer(request.body);
        // An unknown port gives 404 even when the body is unreadable too.
        if (site == nullptr || !answer) {
            response.status = site == nullptr ? 404 : 400;
            return;
        }
        site->Serve(*answer);
    });
    Read(control, "/connections", [](DownloadSite& site, const httplib::Request&) {
        return std::to_string(site.Connections()) + "\n";
    });
    // The group keeps its slash: /downloads/5000/hits/a/b asks for the hits of "/a/b".
    Read(control, "/hits(/.*)", [](DownloadSite& site, const httplib::Request& request) {
        return std::to_string(site.Hits(request.matches[2])) + "\n";
    });
    Read(control, "/headers/(.+)", [](DownloadSite& site, const httplib::Request& request) {
        return site.LastHeader(request.matches[2]);
    });
    control.Delete(kSite, [this](const httplib::Request& request, httplib::Response& response) {
        End(request.matches[1], response);
    });
}

void DownloadRoutes::Read(httplib::Server& control, const std::string& below, Reader reader) {
    control.Get(kSite + below,
                [this, reader](const httplib::Request& request, httplib::Response& response) {
                    // This shared pointer keeps the site alive if a DELETE arrives while the
                    // reader runs.
                    const std::shared_ptr<DownloadSite> site = Find(request.matches[1]);
                    if (site == nullptr) {
                        response.status = 404;
                        return;
                    }
                    response.set_content(reader(*site, request), "text/plain");
                });
}

void DownloadRoutes::Make(httplib::Response& response) {
    auto site = std::make_shared<DownloadSite>();
    if (!site->Start()) {
        response.status = 500;
        return;
    }
    const std::string url = site->Url("");
    const std::string port = url.substr(url.rfind(':') + 1);
    std::lock_guard lock(mutex_);
    sites_[port] = std::move(site);
    response.set_content(port + "\n", "text/plain");
}

void DownloadRoutes::End(const std::string& port, httplib::Response& response) {
    std::lock_guard lock(mutex_);
    const auto found = sites_.find(port);
    if (found == sites_.end()) {
        response.status = 404;
        return;
    }
    // Erased at once, so later requests get 404 while the site may still be closing.
    ending_.End(std::move(found->second));
    sites_.erase(found);
}

std::shared_ptr<DownloadSite> DownloadRoutes::Find(const std::string& port) {
    std::lock_guard lock(mutex_);
    const auto found = sites_.find(port);
    return found == sites_.end() ? nullptr : found->second;
}

}  // namespace palvenor::test
