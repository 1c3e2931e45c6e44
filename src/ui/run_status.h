// How the current or last run ended, or what was asked of it. Belongs to the
// window's thread; only Start resets it.
#pragma once

namespace palvenor::ui {

enum class RunStatus {
    Normal = 0,          // running, or ended with records
    NothingFound = 1,    // ended without a record
    Stopped = 2,         // Cancel confirmed; the worker asked to stop
    CloseConfirmed = 5,  // close confirmed; passing value until the worker is asked to stop
    Closing = 6,         // close confirmed and the worker asked to stop
};

}  // namespace palvenor::ui
