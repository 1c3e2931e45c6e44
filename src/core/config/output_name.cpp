/*
 * Works out result file names as plain text, without touching the disk. Form lookups walk the
 * kFileForms table, while the naming functions split a path where Extension finds its extension
 * and put it back together. DefaultOutputName and WithFormExtension join the two halves, taking
 * the extension to append from InfoOf.
 */
#include "core/config/output_name.h"

#include <strings.h>

#include "core/base/messages.h"

namespace palvenor {

namespace {

// From the last '.' of the last path component, or empty.
std::string Extension(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    const size_t name_start = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.rfind('.');
    // A dot in a folder name does not count: for "a.b/list" the name starts at 4 and the dot is at
    // 1, so the result is empty.
    if (dot == std::string::npos || dot < name_start) {
        return {};
    }
    return path.substr(dot);
}

}  // namespace

const FileFormInfo& InfoOf(FileForm form) {
    for (const FileFormInfo& info : kFileForms) {
        if (info.form == form) {
            return info;
        }
    }
    // A value outside the table gets the default form, so the reference is valid for any input.
    return kFileForms.front();
}

std::optional<FileForm> FileFormFromOption(std::string_view word) {
    for (const FileFormInfo& info : kFileForms) {
        if (word == info.option) {
            return info.form;
        }
    }
    return std::nullopt;
}

std::string DefaultOutputName(FileForm form) {
    std::string name = msg::kDefaultOutputName;
    // The default name's own extension comes off first, so the form's replaces it.
    name.resize(name.size() - Extension(name).size());
    return name + InfoOf(form).extension;
}

bool HasFormExtension(const std::string& path) {
    const std::string extension = Extension(path);
    for (const FileFormInfo& info : kFileForms) {
        if (strcasecmp(extension.c_str(), info.extension) == 0) {
            return true;
        }
    }
    return false;
}

std::string NameBeside(const std::string& path, const std::string& suffix, int number) {
    const std::string extension = Extension(path);
    // "a/list.csv" with "_new" and 2 gives "a/list_new (2).csv".
    std::string name = path.substr(0, path.size() - extension.size()) + suffix;
    if (number > 1) {
        name += " (" + std::to_string(number) + ")";
    }
    return name + extension;
}

std::string StagingPathFor(const std::string& output_path) {
    return NameBeside(output_path, msg::kStagingSuffix);
}

std::string WithFormExtension(const std::string& path, FileForm form) {
    const char* extension = InfoOf(form).extension;
    // ASCII-only case folding: the extensions we accept are plain ASCII.
    if (strcasecmp(Extension(path).c_str(), extension) == 0) {
        return path;
    }
    return path + extension;
}

}  // namespace palvenor
