#include "cli/cli_options.h"

#include <functional>
#include <map>

#include "cli/area_list.h"
#include "cli/cli_texts.h"
#include "core/messages.h"
#include "core/output_name.h"
#include "core/search_run.h"
#include "core/whole_number.h"

namespace palvenor::cli {

namespace {

using ValueSetter = std::function<bool(CliOptions&, const std::string&, std::string*)>;

bool SetAreas(CliOptions& options, const std::string& value, std::string* error) {
    options.areas = ParseAreaList(value, error);
    return options.areas.has_value();
}

bool SetOutput(CliOptions& options, const std::string& value, std::string* error) {
    if (value.empty()) {
        *error = text::kEmptyOutput;
        return false;
    }
    options.output = WithCsvExtension(value);
    return true;
}

bool SetSiteBase(CliOptions& options, const std::string& value, std::string*) {
    options.site_base = value;
    return true;
}

bool SetDelay(CliOptions& options, const std::string& value, std::string* error) {
    const auto ms = ParseWholeNumber(value, 0, RunConfig::kMaxDelayMs);
    if (!ms) {
        *error = text::kBadDelay + value;
        return false;
    }
    options.delay = std::chrono::milliseconds(*ms);
    return true;
}

const std::map<std::string, ValueSetter>& ValueOptions() {
    static const std::map<std::string, ValueSetter> options = {
        {"--areas", SetAreas},
        {"--output", SetOutput},
        {"--site-base", SetSiteBase},
        {"--delay-ms", SetDelay},
    };
    return options;
}

const std::map<std::string, bool CliOptions::*>& FlagOptions() {
    static const std::map<std::string, bool CliOptions::*> flags = {
        {"--quiet", &CliOptions::quiet},
        {"--list-areas", &CliOptions::list_areas},
        {"--help", &CliOptions::help},
        {"--version", &CliOptions::version},
    };
    return flags;
}

// Handles args[i] (and its value); advances i past what it used.
bool ParseOne(const std::vector<std::string>& args, size_t& i, CliOptions& options,
              std::string* error) {
    const std::string& arg = args[i++];
    if (const auto flag = FlagOptions().find(arg); flag != FlagOptions().end()) {
        options.*(flag->second) = true;
        return true;
    }
    const size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const auto setter = ValueOptions().find(name);
    if (setter == ValueOptions().end()) {
        const bool looks_like_option = arg.size() > 1 && arg[0] == '-';
        *error = (looks_like_option ? text::kUnknownOption : text::kUnexpectedArgument) + arg;
        return false;
    }
    if (equals != std::string::npos) {
        return setter->second(options, arg.substr(equals + 1), error);
    }
    if (i >= args.size()) {
        *error = text::kMissingValue + arg;
        return false;
    }
    return setter->second(options, args[i++], error);
}

}  // namespace

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    CliOptions options;
    options.output = msg::kDefaultOutputName;
    std::string error;
    for (size_t i = 0; i < args.size();) {
        if (!ParseOne(args, i, options, &error)) {
            return {std::nullopt, error};
        }
    }
    return {options, {}};
}

}  // namespace palvenor::cli
