#include "core/config/output_name.h"
#include "core/journal/resume_point.h"
#include "ui/desktop.h"

namespace palvenor::ui {

bool ModelAsksAbout(const SaveRequest& request, const std::string& chosen) {
    return IsResumableOutput(request.asked_by_model, WithCsvExtension(chosen));
}

}  // namespace palvenor::ui
