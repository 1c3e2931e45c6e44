// The page host's stand-in sites: a test on the other side of the loopback
// starts one with the options and faults it wants and reads back what it
// saw, in the text of standin_wire.h:
//   POST   /standins                   options; starts a site, answers its port
//   POST   /standins/PORT/start|stop   starts it again on its port, stops it
//   POST   /standins/PORT/faults       "set", "add" or "clear", then a rule
//   GET    /standins/PORT/requests     "ARRIVAL_US FAULTED TARGET USER_AGENT" lines
//   DELETE /standins/PORT/requests     forgets them
//   GET    /standins/PORT/connections  "CONNECTIONS RESUMED"
//   DELETE /standins/PORT              ends the site
//   POST   /certificates               a new certificate and key (PemPairText)
#pragma once

#include <httplib.h>

#include <map>
#include <memory>
#include <mutex>

#include "background_end.h"
#include "standin/standin_site.h"

namespace palvenor::test {

class StandinRoutes {
public:
    void Install(httplib::Server& control);

private:
    struct Hosted;
    // Held by the caller, so that a site ended meanwhile stays whole;
    // nullptr when the port names no site of this host.
    std::shared_ptr<Hosted> Find(const std::string& port);
    void Start(const httplib::Request& request, httplib::Response& response);
    void SetFaults(Hosted& hosted, const std::string& body, httplib::Response& response);

    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<Hosted>> sites_;
    BackgroundEnd ending_;
};

}  // namespace palvenor::test
