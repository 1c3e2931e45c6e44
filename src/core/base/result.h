// The one shape of a failure in the engine: what kind it is, what it concerns
// and the system's own words for it. A value or a failure travels as Result<T>,
// a bare success or failure as Status; neither allocates on success.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace palvenor {

enum class ErrorKind {
    // The network and the site.
    kCannotConnect,
    kNameNotFound,
    kTls,
    kTimedOut,
    kHttpStatus,  // the site answered with an error status
    kTooLarge,
    kCutShort,
    kRedirect,  // too many redirects, or one to an address we do not follow
    kNetwork,   // any other failure of a transfer
    // Files and folders.
    kNoSuchFile,
    kPermissionDenied,
    kIsFolder,
    kDiskFull,
    kReadOnly,
    kOtherIo,
    // What a run is set up from.
    kSiteBaseInvalid,
    kSiteBaseMissing,
    kNoAreaSelected,
    kBadArgument,  // a value typed on the command line; detail says what is wrong
    // Continuing an interrupted run: detail the CSV's path, or what the
    // journal holds where it differs from what was asked.
    kNoUnfinishedRun,
    kJournalDamaged,
    kJournalOtherSite,
    kJournalOtherAreas,
    kOutputChanged,  // the CSV no longer holds what the journal says it wrote
    // A failure nothing above describes (an exception inside a run).
    kUnexpected,
    // A page that came whole but not in the form the scans know: the site
    // may have been redesigned. New kinds go last: journals keep them by
    // number.
    kPageNotUnderstood,
    // Continuing an interrupted run in another form than it was written in;
    // detail the journal's form word.
    kJournalOtherForm,
    // Comparing with a previous result file: detail its path. It is no
    // result file of this program; its records are another site's; it is
    // no longer the file an interrupted run compared with.
    kPreviousNotResultFile,
    kPreviousOtherSite,
    kPreviousChanged,
    // The proxy the pages go through, named in the detail without any user
    // or password: it cannot be found or reached; it could not reach the
    // site (a failed tunnel, its own 502 or 504); it refused the user.
    kProxyUnreachable,
    kProxyFailed,
    kProxyAuth,
    // Writing over a previous result file in another form than its own,
    // which would leave a file whose name says one form and whose bytes
    // another: detail its path.
    kPreviousOtherForm,
    // A previous result file with rows that read as no record: its path and
    // the numbers of those lines (of a book, rows). Taking it would drop
    // them from the new file.
    kPreviousUnreadableRows,
};

inline constexpr ErrorKind kLastErrorKind = ErrorKind::kPreviousUnreadableRows;

struct Error {
    ErrorKind kind;
    std::string detail;       // the host, address or path concerned; may be empty
    std::string system_text;  // the system's or the library's own words; may be empty
    // Windows: the system's error code behind the failure (a Win32 or
    // WinHTTP code), kept beside the errno its kind was taken from, and
    // system_text its words. 0 where there is none, and on Linux.
    std::uint32_t system_code = 0;

    bool operator==(const Error&) const = default;
};

template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const Error& error() const { return std::get<1>(state_); }

private:
    std::variant<T, Error> state_;
};

class [[nodiscard]] Status {
public:
    Status() = default;  // success
    Status(Error error) : error_(std::move(error)) {}

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return *error_; }

private:
    std::optional<Error> error_;
};

}  // namespace palvenor
