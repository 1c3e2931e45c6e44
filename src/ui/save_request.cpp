/*
 * Tells whether a chosen save path is one the model asks about itself.
 */
#include "core/config/output_name.h"
#include "core/journal/resume_point.h"
#include "core/run/previous_file.h"
#include "ui/desktop.h"

namespace palvenor::ui {

bool ModelAsksAbout(const SaveRequest& request, const SaveChoice& chosen) {
    // Both tests need the name with the form's extension, not the one typed.
    const std::string written = WithFormExtension(chosen.path, chosen.form);
    return IsResumableOutput(request.asked_by_model, written) ||
           (!request.result_site.empty() && IsResultFileOf(written, request.result_site));
}

}  // namespace palvenor::ui
