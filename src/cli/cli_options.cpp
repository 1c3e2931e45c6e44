#include "cli/cli_options.h"

#include <functional>
#include <map>
#include <string_view>

#include "cli/area_option.h"
#include "cli/cli_texts.h"
#include "core/base/whole_number.h"
#include "core/config/output_name.h"
#include "core/run/run_setup.h"
#include "core/run/search_run.h"
#include "core/system/file_system.h"

namespace palvenor::cli {

namespace {

using ValueSetter = std::function<Status(CliOptions&, const std::string&)>;

// The text with each {key} replaced by the number.
std::string FillIn(std::string text, std::string_view key, long long number) {
    const std::string mark = "{" + std::string(key) + "}";
    const std::string value = std::to_string(number);
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) {
        text.replace(at, mark.size(), value);
    }
    return text;
}

Error BadArgument(std::string sentence) {
    return Error{ErrorKind::kBadArgument, std::move(sentence), {}};
}

Status SetAreas(CliOptions& options, const std::string& value) {
    Result<std::vector<int>> areas = ParseAreaList(value);
    if (!areas) {
        return areas.error();
    }
    options.areas = *std::move(areas);
    return {};
}

// "dir/", ".", ".." or a folder that exists: a ".csv" added to it would make
// a hidden file inside or a name beside it, neither of which was asked for.
// The file layer, not std::filesystem, asks the system: mingw's library reads
// a narrow path in the ANSI code page, which would miss a Japanese folder.
bool NamesAFolder(const std::string& value) {
    const size_t separator = value.find_last_of(kPathSeparators);
    const std::string_view name = separator == std::string::npos
                                      ? std::string_view(value)
                                      : std::string_view(value).substr(separator + 1);
    return name.empty() || name == "." || name == ".." || IsDirectory(value);
}

Status SetOutput(CliOptions& options, const std::string& value) {
    if (value.empty()) {
        return BadArgument(text::kEmptyOutput);
    }
    if (NamesAFolder(value)) {
        return BadArgument(text::kOutputIsFolder + value);
    }
    options.output = value;
    return {};
}

Status SetFormat(CliOptions& options, const std::string& value) {
    options.form = FileFormFromOption(value);
    if (!options.form) {
        std::string words;
        for (const FileFormInfo& info : kFileForms) {
            words += (words.empty() ? "" : ", ") + std::string(info.option);
        }
        return BadArgument(text::kBadFormatBefore + words + text::kBadFormatAfter + value);
    }
    return {};
}

// Once every option is read: the extension depends on --format and
// --resume, in whatever order they came, and the form is settled before the
// name is completed: an update's is the previous file's unless --format
// says otherwise. Going on keeps a name that ends in any form's extension,
// so that the journal of that file is found and a --format that differs
// from it is told as such.
void CompleteOutputName(CliOptions& options) {
    const FileForm form = options.form.value_or(options.update ? ExtensionFormOf(*options.update)
                                                               : FileForm::kShiftJisCsv);
    if (options.output.empty() && options.update) {
        options.output = *options.update;
    } else if (options.output.empty()) {
        options.output = DefaultOutputName(form);
    } else if (!options.resume || !HasFormExtension(options.output)) {
        options.output = WithFormExtension(options.output, form);
    }
}

Status SetUpdate(CliOptions& options, const std::string& value) {
    if (value.empty()) {
        return BadArgument(text::kEmptyUpdate);
    }
    if (NamesAFolder(value)) {
        return BadArgument(text::kUpdateIsFolder + value);
    }
    options.update = value;
    return {};
}

Status SetSiteBase(CliOptions& options, const std::string& value) {
    options.site_base = value;
    return {};
}

Status SetDelay(CliOptions& options, const std::string& value) {
    const auto ms = ParseWholeNumber(value, 0, RunConfig::kMaxDelayMs);
    if (!ms) {
        return BadArgument(FillIn(text::kBadDelay, "max", RunConfig::kMaxDelayMs) + value);
    }
    options.delay = std::chrono::milliseconds(*ms);
    return {};
}

Status SetProxy(CliOptions& options, const std::string& value) {
    options.proxy = value;
    return {};
}

const std::map<std::string, ValueSetter>& ValueOptions() {
    static const std::map<std::string, ValueSetter> options = {
        {"--areas", SetAreas},        {"--output", SetOutput},  {"--format", SetFormat},
        {"--site-base", SetSiteBase}, {"--delay-ms", SetDelay}, {"--update", SetUpdate},
        {"--proxy", SetProxy},
    };
    return options;
}

const std::map<std::string, bool CliOptions::*>& FlagOptions() {
    static const std::map<std::string, bool CliOptions::*> flags = {
        {"--quiet", &CliOptions::quiet},
        {"--list-areas", &CliOptions::list_areas},
        {"--help", &CliOptions::help},
        {"-h", &CliOptions::help},
        {"--version", &CliOptions::version},
        {"--resume", &CliOptions::resume},
        {"--no-changes", &CliOptions::no_changes},
    };
    return flags;
}

// Handles args[i] (and its value); advances i past what it used.
Status ParseOne(const std::vector<std::string>& args, size_t& i, CliOptions& options) {
    const std::string& arg = args[i++];
    if (const auto flag = FlagOptions().find(arg); flag != FlagOptions().end()) {
        options.*(flag->second) = true;
        return {};
    }
    const size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const auto setter = ValueOptions().find(name);
    if (setter == ValueOptions().end()) {
        const bool looks_like_option = arg.size() > 1 && arg[0] == '-';
        return BadArgument((looks_like_option ? text::kUnknownOption : text::kUnexpectedArgument) +
                           arg);
    }
    if (equals != std::string::npos) {
        return setter->second(options, arg.substr(equals + 1));
    }
    if (i >= args.size()) {
        return BadArgument(text::kMissingValue + arg);
    }
    return setter->second(options, args[i++]);
}

}  // namespace

std::string UsageText() {
    return FillIn(text::kUsage, "default", RunConfig::kDefaultDelay.count());
}

Result<CliOptions> ParseCommandLine(const std::vector<std::string>& args) {
    CliOptions options;
    for (size_t i = 0; i < args.size();) {
        if (Status taken = ParseOne(args, i, options); !taken.ok()) {
            return taken.error();
        }
    }
    CompleteOutputName(options);
    return options;
}

}  // namespace palvenor::cli
