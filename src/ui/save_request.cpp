#include "core/config/output_name.h"
#include "core/journal/resume_point.h"
#include "ui/desktop.h"

namespace palvenor::ui {

bool ModelAsksAbout(const SaveRequest& request, const SaveChoice& chosen) {
    return IsResumableOutput(request.asked_by_model, WithFormExtension(chosen.path, chosen.form));
}

}  // namespace palvenor::ui
