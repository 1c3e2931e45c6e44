#include "ui/interrupted_run_texts.h"

#include <algorithm>

#include "core/base/text_format.h"
#include "core/config/areas.h"
#include "core/config/paths.h"
#include "core/journal/run_journal.h"
#include "core/system/file_names.h"
#include "core/text/visible_text.h"
#include "ui/window_texts.h"

namespace palvenor::ui {
namespace {

// The areas of the run finished before its checkpoint: those before the
// area in work.
int AreasDone(const ResumePoint& point) {
    return static_cast<int>(std::ranges::count_if(
        point.header.areas, [&point](int area) { return area < point.at.area; }));
}

}  // namespace

std::string AreaNamesText(const std::vector<int>& areas) {
    const std::vector<int> ordered = InListOrder(areas);
    const int named = std::min<int>(static_cast<int>(ordered.size()), kAreasNamed);
    const int rest = static_cast<int>(ordered.size()) - named;
    std::string text;
    for (int i = 0; i < named; ++i) {
        text += (i > 0 ? msg::kAreaSeparator : "") + std::string(AreaNames[ordered[i]]);
    }
    // Naming one more costs no more room than counting it.
    if (rest == 1) {
        return text + msg::kAreaSeparator + AreaNames[ordered.back()];
    }
    return rest > 1 ? text + Formatted(msg::kMoreAreasFormat, rest) : text;
}

// What No gives up: the run's own file, or, for a run that replaces the
// file chosen, only its unfinished part.
std::string ResumeNoMeans(const JournalHeader& header) {
    if (!ReplacesExistingFile(header)) {
        return msg::kResumeNoMeans;
    }
    std::string text = std::string(msg::kResumeKeepsFile) + "\n";
    if (!header.previous) {
        return text + msg::kResumeNoReplaces;
    }
    return text + (header.previous->update ? msg::kResumeNoUpdates : msg::kResumeNoCompares);
}

std::string ResumeQuestionText(const ResumePoint& point) {
    return std::string(msg::kResumeQuestion) + "\n" +
           Formatted(msg::kResumeProgressFormat, point.at.records, AreasDone(point),
                     static_cast<int>(point.header.areas.size())) +
           "\n" + ResumeNoMeans(point.header);
}

std::string OtherRunQuestionText(const std::string& csv_path, const ResumePoint& point) {
    const std::string name = VisibleText(csv_path.substr(DirectoryOf(csv_path).size()));
    return Formatted(msg::kOverwriteOtherRunFormat, name.c_str(),
                     AreaNamesText(point.header.areas).c_str());
}

}  // namespace palvenor::ui
