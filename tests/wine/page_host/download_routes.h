// The page host's routes for the download tests' sites (download_site.h),
// in plain text:
//   POST   /downloads                    a new site; answers its port
//   POST   /downloads/PORT               what "/page" answers (download_wire.h)
//   GET    /downloads/PORT/connections   connections accepted so far
//   GET    /downloads/PORT/hits/PATH     requests for /PATH so far
//   GET    /downloads/PORT/headers/NAME  that header of the last request
//   DELETE /downloads/PORT               ends the site
#pragma once

#include <httplib.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "background_end.h"
#include "download_site.h"

namespace palvenor::test {

class DownloadRoutes {
public:
    void Install(httplib::Server& control);

private:
    using Reader = std::function<std::string(DownloadSite&, const httplib::Request&)>;
    // GET on the site's path followed by below, answered with what reader
    // makes of the site the port names.
    void Read(httplib::Server& control, const std::string& below, Reader reader);
    // Held by the caller, so that a site ended meanwhile stays whole;
    // nullptr when the port names no site of this host.
    std::shared_ptr<DownloadSite> Find(const std::string& port);
    void Make(httplib::Response& response);
    void End(const std::string& port, httplib::Response& response);

    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<DownloadSite>> sites_;
    BackgroundEnd ending_;
};

}  // namespace palvenor::test
