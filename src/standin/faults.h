// Misbehaviour on demand, for the tests of the program's failure handling.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace palvenor::standin {

enum class FaultMode {
    Hang,            // accept, then answer nothing until the site stops
    ResetMidBody,    // headers and half the body, then the connection drops
    SlowDrip,        // the page one byte every drip_interval_ms
    Status,          // status (with or without a body, maybe Retry-After)
    Redirect,        // redirect_status to location
    HugeBody,        // huge_mb MiB of markup, streamed, never held whole
    LongLine,        // the page with one extra line of 1 MiB
    InvalidUtf8,     // the page with ill-formed UTF-8 in its value cells
    NulBytes,        // the page with NUL bytes in it
    CrOnlyLineEnds,  // the page with every LF turned into a lone CR
    OverAnnounce,    // list pages announce 100000 entries and list 3; others as usual
    BrokenTags,      // the page with unterminated and deeply nested tags
    Layout,          // 200 and an ordinary page of another site's design
};

struct FaultRule {
    FaultMode mode = FaultMode::Status;
    // Applies to requests whose path and query contain this; empty: every request.
    std::string match = {};
    // > 0: only the first first_n matching requests, then normal service resumes.
    int first_n = 0;

    int status = 503;
    bool status_body = true;
    int retry_after_sec = -1;  // a Retry-After header when >= 0

    // Absolute address, another path, or e.g. "file:///etc/passwd"; empty:
    // the request's own address, a redirect loop.
    std::string location = {};
    int redirect_status = 302;

    int huge_mb = 64;
    int drip_interval_ms = 3000;
};

// The active rules; the first one that matches and has uses left is taken.
class FaultBook {
public:
    void Add(FaultRule rule);
    void Clear();
    // The rule for a request target, counting the use; nullopt: serve normally.
    std::optional<FaultRule> Take(std::string_view target);

private:
    struct Entry {
        FaultRule rule;
        int used = 0;
    };
    std::mutex mutex_;
    std::vector<Entry> entries_;
};

}  // namespace palvenor::standin
