// The stand-in directory site: answers the result list and detail addresses
// of the real directory with pages made from a deterministic directory, on
// the loopback only, and misbehaves on demand.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "standin/certificate.h"
#include "standin/directory.h"
#include "standin/faults.h"
#include "standin/pages.h"
#include "standin/relay.h"

namespace palvenor::standin {

struct Options {
    Scale scale = Scale::Small;
    // TLS when both are set (see MakeSelfSignedCertificate).
    std::string cert_file;
    std::string key_file;
    // Tests read the requests back (Requests()); a site that serves until it
    // is killed must not keep every request it ever had.
    bool record_requests = true;
    // Connections are kept as common servers keep them: for up to this many
    // answers (the last says "Connection: close"), and until idle for this
    // long. 1: every connection closes after one answer.
    int max_requests_per_connection = 100;
    int keep_alive_sec = 5;
    // When any is set, the site is reached through a relay that plays them.
    LinkOptions link = {};
    // A later month of the directory (0 .. kMaxRevision); what it changed from
    // the month before is DirectoryFor(scale, revision).Changes().
    int revision = 0;
};

struct RequestRecord {
    std::string target;  // path and query as received
    std::string user_agent;
    std::chrono::steady_clock::time_point arrival;
    bool faulted = false;  // a fault rule applied to it
};

class StandinSite {
public:
    explicit StandinSite(Options options = {});
    ~StandinSite();  // stops and joins
    StandinSite(const StandinSite&) = delete;
    StandinSite& operator=(const StandinSite&) = delete;

    // Listens on 127.0.0.1; port 0 picks a free one. False when the port
    // cannot be bound, the certificate cannot be loaded, or it already runs.
    bool Start(int port = 0);
    int Port() const;
    std::string BaseUrl() const;  // "http://127.0.0.1:PORT" or "https://127.0.0.1:PORT"
    // Releases every waiting answer, then stops listening and joins the server;
    // may be called more than once. Start may follow again.
    void Stop();

    std::vector<RequestRecord> Requests() const;
    void ClearRequests();
    // Connections the site has accepted since it started, and TLS handshakes
    // among them that resumed an earlier session.
    int Connections() const;
    int ResumedSessions() const;

    // SetFault replaces all rules by one; AddFault appends (the first rule
    // that matches a request and has uses left applies).
    void SetFault(const FaultRule& rule);
    void AddFault(const FaultRule& rule);
    void ClearFaults();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace palvenor::standin
