#include "core/run/run_setup.h"

#include <utility>

#include "core/base/messages.h"
#include "core/base/text_format.h"
#include "core/base/whole_number.h"
#include "core/config/paths.h"
#include "core/config/settings.h"
#include "core/download/download.h"
#include "core/run/book_archive.h"
#include "core/run/file_areas.h"
#include "core/site/site.h"
#include "core/system/environment.h"
#include "core/system/file_names.h"
#include "core/system/file_system.h"
#include "core/system/text_file.h"

namespace palvenor {

FoundSiteBase FindSiteBase(const std::optional<std::string>& explicit_value,
                           const std::string& settings_path) {
    if (explicit_value && !explicit_value->empty()) {
        return {*explicit_value, SiteBaseSource::kOption, msg::kSiteBaseFromOption};
    }
    if (std::string from_environment = EnvironmentText("PALVENOR_SITE_BASE");
        !from_environment.empty()) {
        return {std::move(from_environment), SiteBaseSource::kEnvironment,
                msg::kSiteBaseFromEnvironment};
    }
    if (std::string from_settings = LoadSiteBaseSetting(settings_path); !from_settings.empty()) {
        return {std::move(from_settings), SiteBaseSource::kSettings,
                settings_path + msg::kSiteBaseFromSettingsSuffix};
    }
    return {PALVENOR_BUILTIN_SITE_BASE, SiteBaseSource::kBuiltIn, msg::kSiteBaseBuiltIn};
}

Result<std::string> ResolveSiteBase(const std::optional<std::string>& explicit_value,
                                    const std::string& settings_path) {
    return CheckSiteBase(FindSiteBase(explicit_value, settings_path), settings_path);
}

Result<std::string> CheckSiteBase(const FoundSiteBase& found, const std::string& settings_path) {
    Result<std::string> site_base = NormalizeSiteBase(found.value);
    if (site_base) {
        return site_base;
    }
    Error error = site_base.error();
    // Missing: where the address can be set; malformed: the value and its source.
    error.detail = error.kind == ErrorKind::kSiteBaseMissing
                       ? settings_path
                       : found.value + "（" + found.origin + "）";
    return error;
}

Result<ProxyChoice> ResolveProxy(const std::optional<std::string>& explicit_value,
                                 const std::string& settings_path) {
    if (explicit_value) {
        Result<ProxyChoice> choice = ParseProxyChoice(*explicit_value);
        if (!choice) {
            return Error{ErrorKind::kBadArgument,
                         Formatted(msg::kProxyOptionInvalidFormat, choice.error().detail.c_str()),
                         {}};
        }
        return choice;
    }
    const std::string setting = LoadProxySetting(settings_path);
    Result<ProxyChoice> choice = ParseProxyChoice(setting);
    if (!choice) {
        return Error{ErrorKind::kBadArgument,
                     Formatted(msg::kProxySettingInvalidFormat, settings_path.c_str(),
                               choice.error().detail.c_str()),
                     {}};
    }
    if (choice->server.HasCredentials()) {
        return Error{ErrorKind::kBadArgument,
                     Formatted(msg::kProxySettingCredentialsFormat, settings_path.c_str(),
                               choice->server.Shown().c_str()),
                     {}};
    }
    return choice;
}

std::optional<std::chrono::milliseconds> DelayFromEnvironment() {
    const auto ms = WholeNumberFromEnvironment("PALVENOR_DELAY_MS", 0, RunConfig::kMaxDelayMs);
    if (!ms) {
        return std::nullopt;
    }
    return std::chrono::milliseconds(*ms);
}

std::string PreparePageFile() {
    std::string path = DefaultPageFilePath();
    // A folder that cannot be made shows on the first page, as a page file
    // that cannot be written.
    if (const std::string folder = DirectoryOf(path); !folder.empty()) {
        static_cast<void>(MakeDirectories(folder));
    }
    return path;
}

namespace {

// What every run takes from the inputs and the environment alike.
RunConfig CommonConfig(const RunInputs& inputs) {
    RunConfig config;
    config.output_path = inputs.output_path;
    config.form = inputs.form.value_or(FileForm::kShiftJisCsv);
    config.page_file_path = PreparePageFile();
    config.journal_folder = DefaultJournalFolder();
    config.delay = inputs.delay ? *inputs.delay : DelayFromEnvironment().value_or(config.delay);
    config.download = DownloadOptions::FromEnvironment();
    config.file_areas_path = FileAreasPathBeside(DefaultStatePath());
    return config;
}

PreviousRun PreviousRunOf(PreviousFile file, bool update, bool change_report,
                          const std::string& file_areas_path) {
    std::optional<std::vector<int>> made_with =
        AreasOfFile(file_areas_path, FullPath(file.path), file.hash);
    return PreviousRun{std::move(file), update, change_report, std::move(made_with)};
}

// The file given, which must be one; else the output when it is one, so
// that a run over an existing result file compares with it. An output that
// is ours but has rows that are no record stops the run as a file given
// would: taken as no result file, it would be replaced, rows and all.
Result<std::optional<PreviousRun>> FindPrevious(const RunInputs& inputs,
                                                const std::string& site_base,
                                                const std::string& file_areas_path) {
    if (inputs.previous_path) {
        Result<PreviousFile> file = ReadPreviousFile(*inputs.previous_path, site_base);
        if (!file) {
            return file.error();
        }
        return std::optional<PreviousRun>(
            PreviousRunOf(*std::move(file), inputs.update, inputs.change_report, file_areas_path));
    }
    Result<PreviousFile> output = ReadPreviousFile(inputs.output_path, site_base);
    if (!output && output.error().kind == ErrorKind::kPreviousUnreadableRows) {
        return output.error();
    }
    if (!output) {
        return std::optional<PreviousRun>();
    }
    return std::optional<PreviousRun>(
        PreviousRunOf(*std::move(output), false, inputs.change_report, file_areas_path));
}

// The file the interrupted run compared with must still hold the bytes it
// held then: its records are part of the file the run goes on writing.
Result<std::optional<PreviousRun>> ResumedPrevious(const JournalHeader& header,
                                                   const std::string& file_areas_path) {
    if (!header.previous) {
        return std::optional<PreviousRun>();
    }
    const JournalPrevious& named = *header.previous;
    Result<PreviousFile> file = ReadPreviousFile(named.path, header.site_base);
    if (!file || file->hash != named.hash || file->length != named.length) {
        return Error{ErrorKind::kPreviousChanged, named.path, {}};
    }
    return std::optional<PreviousRun>(
        PreviousRunOf(*std::move(file), named.update, named.report, file_areas_path));
}

// A run that compares keeps the previous file's form unless another is
// asked for; over that file's own name another form is refused, as its
// name would then say one form and its bytes another.
Status SettleForm(const RunInputs& inputs, RunConfig& config) {
    if (!config.previous) {
        return {};
    }
    const PreviousFile& file = config.previous->file;
    const bool same_name = PathsNameOneFile(file.path, config.output_path);
    if (!inputs.form) {
        if (inputs.previous_path || same_name) {
            config.form = file.form;
        }
        return {};
    }
    if (same_name && *inputs.form != file.form) {
        return Error{ErrorKind::kPreviousOtherForm, file.path, {}};
    }
    return {};
}

// The site address is part of every record: only the one given here, if
// any, is held against the journal's; the environment's and the settings'
// do not count.
Result<RunConfig> AssembleResume(const RunInputs& inputs, const std::string& settings_path) {
    RunConfig config = CommonConfig(inputs);
    Result<ResumePoint> point = FindUnfinishedRun(config.journal_folder, inputs.output_path);
    if (!point) {
        return point.error();
    }
    std::optional<std::string> site_base;
    if (inputs.site_base && !inputs.site_base->empty()) {
        Result<std::string> given = ResolveSiteBase(inputs.site_base, settings_path);
        if (!given) {
            return given.error();
        }
        site_base = *std::move(given);
    }
    if (Status same = CheckSameRun(*point, site_base, inputs.areas, inputs.form); !same.ok()) {
        return same.error();
    }
    Result<std::optional<PreviousRun>> previous =
        ResumedPrevious(point->header, config.file_areas_path);
    if (!previous) {
        return previous.error();
    }
    config.previous = *std::move(previous);
    config.site_base = site_base.value_or(point->header.site_base);
    config.areas = point->header.areas;
    config.form = point->header.form;
    config.replaces_existing = point->header.replaces;
    config.resume = *std::move(point);
    return config;
}

Result<RunConfig> AssembleFresh(const RunInputs& inputs, const std::string& settings_path) {
    std::vector<int> areas = inputs.areas ? *inputs.areas : LoadAreaTicks(settings_path);
    if (areas.empty()) {
        return Error{ErrorKind::kNoAreaSelected, {}, {}};
    }
    Result<std::string> site_base = ResolveSiteBase(inputs.site_base, settings_path);
    if (!site_base) {
        return site_base.error();
    }
    RunConfig config = CommonConfig(inputs);
    Result<std::optional<PreviousRun>> previous =
        FindPrevious(inputs, *site_base, config.file_areas_path);
    if (!previous) {
        return previous.error();
    }
    config.previous = *std::move(previous);
    if (Status form = SettleForm(inputs, config); !form.ok()) {
        return form.error();
    }
    config.replaces_existing = FileExists(config.output_path);
    config.areas = std::move(areas);
    config.site_base = *std::move(site_base);
    return config;
}

}  // namespace

Result<RunConfig> AssembleRun(const RunInputs& inputs) {
    const std::string settings_path = DefaultSettingsPath();
    Result<ProxyChoice> proxy = ResolveProxy(inputs.proxy, settings_path);
    if (!proxy) {
        return proxy.error();
    }
    Result<RunConfig> config = inputs.resume ? AssembleResume(inputs, settings_path)
                                             : AssembleFresh(inputs, settings_path);
    if (config) {
        config->download.proxy = *std::move(proxy);
    }
    return config;
}

FileForm ExtensionFormOf(const std::string& path) {
    std::string start;
    return LoadTextStart(path, kZipSignature.size(), start).ok() && StartsAsZip(start)
               ? FileForm::kXlsx
               : FileForm::kShiftJisCsv;
}

Status CheckReplaceable(const std::string& path) {
    Status replaceable = CheckFileReplaceable(path);
    if (!replaceable.ok() && replaceable.error().kind == ErrorKind::kNoSuchFile) {
        return {};
    }
    return replaceable;
}

}  // namespace palvenor
