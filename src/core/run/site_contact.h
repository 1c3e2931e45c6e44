// Whether the site can be reached at all. A run against a dead site must end
// with its cause, not pass for one that found nobody, and must not spend an
// hour of retries learning it.
#pragma once

#include <optional>
#include <string>

#include "core/base/result.h"
#include "core/download/download.h"

namespace palvenor {

class SiteContact {
public:
    // Before the site's first answer, unanswered connection attempts in a row
    // that give up on it.
    static constexpr int kAttemptsBeforeFirstAnswer = 3;
    // After it, pages in a row without any answer (each after its retries).
    static constexpr int kPagesAfterFirstAnswer = 5;

    // host: "host" or "host:port", for the message.
    explicit SiteContact(std::string host) : host_(std::move(host)) {}

    // After every attempt at a page; true when the site is given up now, and
    // the page is not to be tried again. A name the resolver does not know,
    // a failed TLS handshake or a connection that times out before the site
    // has ever answered gives up at once: trying again would only cost time.
    bool NoteAttempt(const DownloadResult& attempt);
    // After a page's last attempt.
    void NotePage(const DownloadResult& last);

    // Why the site was given up: the kind of the last failure, the host as
    // detail (the proxy's address when the proxy failed) and the system's
    // words.
    const std::optional<Error>& Lost() const { return lost_; }

private:
    void GiveUp(const Error& error);

    std::string host_;
    bool answered_ = false;
    int unanswered_attempts_ = 0;
    int unanswered_pages_ = 0;
    std::optional<Error> lost_;
};

// The host and port of a normalised site address: "https://a.b:8443" gives
// "a.b:8443".
std::string SiteHost(const std::string& site_base);

}  // namespace palvenor
