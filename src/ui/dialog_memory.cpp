#include "ui/dialog_memory.h"

#include "core/config/ini_file.h"
#include "core/config/paths.h"
#include "core/system/file_names.h"

namespace palvenor::ui {
namespace {

constexpr char kSection[] = "Window";
constexpr char kFolderKey[] = "LastFolder";
// Holds the form's command-line word, so the file reads the same as the
// command line.
constexpr char kFormKey[] = "FileForm";
constexpr char kProxyDeclinedKey[] = "ProxyDeclined";

}  // namespace

std::string LoadLastFolder() {
    const std::string folder = ReadIniString(DefaultStatePath(), kSection, kFolderKey, "");
    return !folder.empty() && IsDirectory(folder) ? folder : std::string();
}

void SaveLastFolder(const std::string& chosen_file) {
    const std::string folder = DirectoryOf(chosen_file);
    if (!folder.empty()) {
        // A folder not remembered costs the user a click next time, no more.
        static_cast<void>(WriteIniString(DefaultStatePath(), kSection, kFolderKey, folder));
    }
}

FileForm LoadLastForm() {
    return FileFormFromOption(ReadIniString(DefaultStatePath(), kSection, kFormKey, ""))
        .value_or(kFileForms.front().form);
}

void SaveLastForm(FileForm form) {
    static_cast<void>(WriteIniString(DefaultStatePath(), kSection, kFormKey, InfoOf(form).option));
}

bool ProxyQuestionDeclined() {
    return ReadIniString(DefaultStatePath(), kSection, kProxyDeclinedKey, "") == "1";
}

void RememberProxyQuestionDeclined() {
    static_cast<void>(WriteIniString(DefaultStatePath(), kSection, kProxyDeclinedKey, "1"));
}

}  // namespace palvenor::ui
