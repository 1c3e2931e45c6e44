#include "core/run/site_contact.h"

namespace palvenor {
namespace {

// An attempt that got no answer at all: no status line ever came. An error
// status, a body cut short or too large are answers.
bool Unanswered(const DownloadResult& attempt) {
    if (attempt.http_status > 0 || attempt.transfer.ok()) {
        return false;
    }
    switch (attempt.transfer.error().kind) {
        case ErrorKind::kCannotConnect:
        case ErrorKind::kNameNotFound:
        case ErrorKind::kTls:
        case ErrorKind::kTimedOut:
        case ErrorKind::kNetwork:
        case ErrorKind::kProxyUnreachable:
        case ErrorKind::kProxyFailed:
        case ErrorKind::kProxyAuth:
            return true;
        default:
            return false;
    }
}

// An attempt whose address the transport refused before sending anything
// (a serial with a space or a control byte): it is that page's own fault
// and says nothing of the site either way.
bool NeverSent(const DownloadResult& attempt) {
    return attempt.http_status == 0 && !attempt.transfer.ok() &&
           attempt.transfer.error().kind == ErrorKind::kBadArgument;
}

// A proxy that refuses the user will refuse the same user again.
bool HopelessBeforeAnyAnswer(ErrorKind kind) {
    return kind == ErrorKind::kNameNotFound || kind == ErrorKind::kTls ||
           kind == ErrorKind::kTimedOut || kind == ErrorKind::kProxyAuth;
}

bool IsProxyFailure(ErrorKind kind) {
    return kind == ErrorKind::kProxyUnreachable || kind == ErrorKind::kProxyFailed ||
           kind == ErrorKind::kProxyAuth;
}

}  // namespace

bool SiteContact::NoteAttempt(const DownloadResult& attempt) {
    if (lost_) {
        return true;
    }
    if (NeverSent(attempt)) {
        return false;
    }
    if (!Unanswered(attempt)) {
        answered_ = answered_ || attempt.http_status > 0;
        unanswered_attempts_ = 0;
        return false;
    }
    ++unanswered_attempts_;
    const Error& error = attempt.transfer.error();
    if (!answered_ && (HopelessBeforeAnyAnswer(error.kind) ||
                       unanswered_attempts_ >= kAttemptsBeforeFirstAnswer)) {
        GiveUp(error);
    }
    return lost_.has_value();
}

void SiteContact::NotePage(const DownloadResult& last) {
    if (NeverSent(last)) {
        return;
    }
    if (!Unanswered(last)) {
        unanswered_pages_ = 0;
        return;
    }
    if (++unanswered_pages_ >= kPagesAfterFirstAnswer && !lost_) {
        GiveUp(last.transfer.error());
    }
}

void SiteContact::GiveUp(const Error& error) {
    // Through a failing proxy, the proxy is what the user must look at.
    lost_ = Error{error.kind, IsProxyFailure(error.kind) ? error.detail : host_, error.system_text,
                  error.system_code};
}

std::string SiteHost(const std::string& site_base) {
    const size_t scheme_end = site_base.find("://");
    return scheme_end == std::string::npos ? site_base : site_base.substr(scheme_end + 3);
}

}  // namespace palvenor
