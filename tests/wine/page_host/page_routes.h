// The page host's control routes: a test on the other side of the loopback
// makes page servers, sets their pages, reads the requests they had and ends
// them, all in plain text:
//   POST   /pages          a new server; answers its port
//   POST   /pages/PORT     "STATUS TARGET\n" then the page's body
//   GET    /pages/PORT     the targets asked for, one a line
//   DELETE /pages/PORT     ends the server
#pragma once

#include <httplib.h>

#include <map>
#include <memory>
#include <mutex>

#include "background_end.h"
#include "page_server.h"

namespace palvenor::test {

class PageRoutes {
public:
    void Install(httplib::Server& control);

private:
    // Held by the caller, so that a server ended meanwhile stays whole;
    // nullptr when the port names no server of this host.
    std::shared_ptr<PageServer> Find(const std::string& port);

    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<PageServer>> servers_;
    BackgroundEnd ending_;
};

}  // namespace palvenor::test
