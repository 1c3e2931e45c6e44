// How a run is put together from what the user chose, the environment and the
// settings file: one place for the window and the command line alike.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/config/output_name.h"
#include "core/run/search_run.h"

namespace palvenor {

// Where a run's inputs come from; every other setting is fixed by AssembleRun.
struct RunInputs {
    // nullopt or empty: PALVENOR_SITE_BASE, then SiteBase in kst.ini, then the
    // address built in.
    std::optional<std::string> site_base;
    // nullopt: the areas ticked in kst.ini. Given in any order; a run takes
    // them in list order, once each.
    std::optional<std::vector<int>> areas;
    std::string output_path;
    // nullopt: PALVENOR_DELAY_MS, else RunConfig::kDefaultDelay.
    std::optional<std::chrono::milliseconds> delay;
    // Go on with the unfinished run that wrote output_path: its areas, site
    // and form are the journal's, and site_base and areas, when given, must
    // match them (site_base may differ while the run stands where it began,
    // as CheckSameRun; it is then the site the run goes on with).
    bool resume = false;
    // nullopt: the Shift-JIS CSV, or going on, the journal's form, or with
    // previous_path or over a result file at output_path, that file's form;
    // given when going on, it must be the journal's, and over a previous
    // file's own name, that file's (else kPreviousOtherForm).
    std::optional<FileForm> form = std::nullopt;
    // The earlier result file of the same site the run compares with
    // (ReadPreviousFile); output_path may name it, and the run then writes
    // over it only once it has finished. nullopt: output_path when it holds
    // such a file, else none.
    std::optional<std::string> previous_path = std::nullopt;
    // Take over the previous file's record of every listed entry it holds
    // instead of fetching the entry's page.
    bool update = false;
    // Write the change report beside the output when a previous file is
    // compared.
    bool change_report = true;
    // As ParseProxyChoice reads it; nullopt: Proxy in kst.ini.
    std::optional<std::string> proxy = std::nullopt;
};

// Where a site address was found, in the order ResolveSiteBase looks.
enum class SiteBaseSource { kOption, kEnvironment, kSettings, kBuiltIn };

// A site address as found, before any check: the value, where it was found,
// and that place in words for the user. An empty value counts as none,
// wherever it comes from; the address built in may be empty.
struct FoundSiteBase {
    std::string value;
    SiteBaseSource source;
    std::string origin;
};

FoundSiteBase FindSiteBase(const std::optional<std::string>& explicit_value,
                           const std::string& settings_path);

// The site address from the first of: explicit_value, PALVENOR_SITE_BASE,
// SiteBase in the settings file, the address built in; checked and normalised
// as NormalizeSiteBase does. Fails with ErrorKind::kSiteBaseMissing when none
// has one (its detail the settings file's path), kSiteBaseInvalid when the
// first that has one is malformed (its detail the value and where it was found).
Result<std::string> ResolveSiteBase(const std::optional<std::string>& explicit_value,
                                    const std::string& settings_path);
// The same check of an address already found.
Result<std::string> CheckSiteBase(const FoundSiteBase& found, const std::string& settings_path);

// The proxy from explicit_value, else from Proxy in the settings file, where
// a user name and password are refused: a file anyone may read or copy is
// no place for a password. Fails with ErrorKind::kBadArgument, its detail the
// sentence for the user, without any user or password.
Result<ProxyChoice> ResolveProxy(const std::optional<std::string>& explicit_value,
                                 const std::string& settings_path);

// PALVENOR_DELAY_MS when it holds a whole number of milliseconds within
// [0, RunConfig::kMaxDelayMs]; nullopt otherwise.
std::optional<std::chrono::milliseconds> DelayFromEnvironment();

// The page file's place (DefaultPageFilePath), its folder created.
std::string PreparePageFile();

// Everything a run needs. Fails with ErrorKind::kNoAreaSelected when no area
// is chosen, else as ResolveSiteBase; going on, as FindUnfinishedRun and
// CheckSameRun.
Result<RunConfig> AssembleRun(const RunInputs& inputs);

// The form whose extension a result file at path has by its bytes: the
// Excel book for a zip, else the Shift-JIS CSV (both CSV forms share the
// extension; ReadPreviousFile tells them apart). The Shift-JIS CSV too for a
// file that cannot be read.
FileForm ExtensionFormOf(const std::string& path);

// Whether the file at path could be replaced when a run there finishes:
// one that another program holds is told before the run, not after it. No
// file at path is no failure.
Status CheckReplaceable(const std::string& path);

}  // namespace palvenor
