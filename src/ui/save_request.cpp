#include "core/output_name.h"
#include "core/resume_point.h"
#include "ui/desktop.h"

namespace palvenor::ui {

bool ModelAsksAbout(const SaveRequest& request, const std::string& chosen) {
    return IsResumableOutput(request.asked_by_model, WithCsvExtension(chosen));
}

}  // namespace palvenor::ui
