#include "ui/last_folder.h"

#include "core/config/ini_file.h"
#include "core/config/paths.h"
#include "core/system/file_names.h"

namespace palvenor::ui {
namespace {

constexpr char kSection[] = "Window";
constexpr char kKey[] = "LastFolder";

}  // namespace

std::string LoadLastFolder() {
    const std::string folder = ReadIniString(DefaultStatePath(), kSection, kKey, "");
    return !folder.empty() && IsDirectory(folder) ? folder : std::string();
}

void SaveLastFolder(const std::string& chosen_file) {
    const std::string folder = DirectoryOf(chosen_file);
    if (!folder.empty()) {
        // A folder not remembered costs the user a click next time, no more.
        static_cast<void>(WriteIniString(DefaultStatePath(), kSection, kKey, folder));
    }
}

}  // namespace palvenor::ui
