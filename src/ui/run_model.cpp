#include "ui/run_model.h"

#include <cstdio>

#include "core/areas.h"
#include "core/messages.h"
#include "core/output_name.h"
#include "core/paths.h"
#include "ui/end_of_run.h"
#include "ui/run_setup.h"

namespace palvenor::ui {

RunModel::RunModel(WindowControls& controls, Desktop& desktop, RunWorker& worker)
    : FControls(controls),
      FDesktop(desktop),
      FWorker(worker),
      FTaskbarReady(desktop.TaskbarReady()) {}

MsgAnswer RunModel::Ask(const std::string& text, const char* caption, MsgAnswer default_button) {
    return FDesktop.ShowMessage(
        FControls.Handle(), {text, caption, MsgButtons::YesNo, MsgIcon::Question, default_button});
}

void RunModel::ShowError(const std::string& text) {
    FDesktop.ShowMessage(FControls.Handle(), {text, msg::kErrorCaption, MsgButtons::Ok,
                                              MsgIcon::Information, MsgAnswer::Ok});
}

void RunModel::btnActionClick() {
    if (FPhase != Phase::Idle) {
        return;
    }
    const std::vector<int> areas = FControls.TickedAreas();
    if (areas.empty()) {
        ShowError(msg::kNoAreaSelected);
        return;
    }
    const SiteBaseChoice site = ChooseSiteBase();
    if (!site.error.empty()) {
        ShowError(site.error);
        return;
    }
    if (!PrepareOutputPath()) {
        return;
    }
    FRunStatus = RunStatus::Normal;
    EnterRunningState();
    FPhase = Phase::Running;
    FWorker.StartWorker(MakeRunConfig(site.site_base, FOutputPath, areas));
}

// Asks for the CSV file and clears the way for it; false when no run may start.
bool RunModel::PrepareOutputPath() {
    FOutputPath = msg::kDefaultOutputName;
    const std::optional<std::string> chosen = FDesktop.AskSavePath(
        FControls.Handle(), {msg::kSaveDialogTitle, msg::kSaveDialogFilter, FOutputPath});
    if (!chosen) {
        return false;
    }
    FOutputPath = WithCsvExtension(*chosen);
    if (FileExists(FOutputPath) && std::remove(FOutputPath.c_str()) != 0) {
        ShowError(msg::kFileInUse);
        return false;
    }
    return true;
}

void RunModel::EnterRunningState() {
    FDesktop.SetBusyCursor();
    SavedCursor = true;
    FControls.SetSelectionEnabled(false);
    FControls.SetStartEnabled(false);
    FControls.SetCancelEnabled(true);
    FBarPosition = 0;
    FControls.SetProgressPosition(0);
    FControls.SetProgressVisible(true);
    FControls.SetStatus2("");
    FControls.ResetStatusColour();
    FControls.SetStatus(msg::kFetching);
    // The running state shows before the worker takes the first page.
    FControls.RepaintNow();
}

void RunModel::btnCancelClick() {
    // Once the hand-over has arrived the run is over; its end is being shown.
    if (FPhase != Phase::Running) {
        return;
    }
    if (FRunStatus != RunStatus::Normal) {
        // Pressed again while a stopped worker winds down.
        FWorker.RequestStop();
        return;
    }
    if (Ask(msg::kCancelQuestion, msg::kCancelCaption, MsgAnswer::Yes) != MsgAnswer::Yes) {
        return;
    }
    // The run may have ended while the question was open: then this only
    // leaves its mark for the next Start to reset.
    FRunStatus = RunStatus::Stopped;
    if (FPhase == Phase::Running) {
        FWorker.RequestStop();
    }
}

void RunModel::FormCloseQuery(bool& CanClose) {
    if (FPhase == Phase::Ended) {
        return;
    }
    if (FPhase == Phase::Idle) {
        FControls.SaveSettings();
        return;
    }
    CanClose = false;
    if (Ask(msg::kCloseQuestion, msg::kCloseCaption, MsgAnswer::Yes) != MsgAnswer::Yes) {
        return;
    }
    if (FPhase == Phase::Running) {
        FRunStatus = RunStatus::CloseConfirmed;
        StopForClose();
    } else if (FPhase != Phase::Ended) {
        // The run ended while the question was open, or its end is on the
        // screen: nothing is left to wait for.
        FinishRun(RunStatus::CloseConfirmed);
    }
}

// The program ends once the worker has handed over.
void RunModel::StopForClose() {
    FWorker.RequestStop();
    FRunStatus = RunStatus::Closing;
}

void RunModel::SyncInitProgress(int area_total) {
    FBarPosition = 0;
    FBarMaximum = area_total;
    FControls.SetProgressRange(area_total);
}

// The bar counts areas begun: full while the last one is in work.
void RunModel::SyncStepArea() {
    ++FBarPosition;
    FControls.SetProgressPosition(FBarPosition);
    if (FTaskbarReady) {
        FDesktop.SetTaskbarProgressValue(FBarPosition, FBarMaximum);
    }
}

void RunModel::SyncShowCount(int current_area, int hit_done, int hit_total) {
    FControls.SetStatus2(current_area >= 0 && current_area < kAreaCount ? AreaNames[current_area]
                                                                        : "");
    FControls.SetStatus(std::to_string(hit_done) + "/" + std::to_string(hit_total) +
                        msg::kCountSuffix);
}

void RunModel::SyncFinish(const RunOutcome& outcome) {
    if (FPhase != Phase::Running) {
        return;
    }
    FPhase = Phase::Finishing;
    FOutcome = outcome;
    if (FRunStatus == RunStatus::Normal && !outcome.found_any) {
        FRunStatus = RunStatus::NothingFound;
    }
    FinishRun(FRunStatus);
}

void RunModel::Shutdown() {
    FPhase = Phase::Ended;
}

void RunModel::FinishRun(RunStatus outcome) {
    if (SavedCursor) {
        FDesktop.RestoreCursor();
        SavedCursor = false;
    }
    if (outcome == RunStatus::CloseConfirmed || outcome == RunStatus::Closing) {
        FPhase = Phase::Ended;
        FControls.SetCancelEnabled(false);
        FControls.SaveSettings();
        FControls.EndEventLoop();
        return;
    }
    ShowOutcome(outcome);
    // A close confirmed while the end was on the screen has ended the program.
    if (FPhase == Phase::Ended) {
        return;
    }
    EnterIdleState();
}

void RunModel::ShowOutcome(RunStatus outcome) {
    const EndOfRun end = DescribeEnd(outcome, FOutcome);
    switch (end.kind) {
        case EndOfRun::Kind::Silent:
            return;
        case EndOfRun::Kind::Error:
            ShowError(end.text);
            return;
        case EndOfRun::Kind::NothingFound:
            FDesktop.ShowMessage(FControls.Handle(),
                                 {end.text, msg::kNothingFoundCaption, MsgButtons::Ok,
                                  MsgIcon::Information, MsgAnswer::Ok});
            return;
        case EndOfRun::Kind::Completed:
            FDesktop.Beep();
            FDesktop.Alert(FControls.Handle());
            if (Ask(end.text, msg::kDoneCaption, MsgAnswer::No) == MsgAnswer::Yes &&
                FPhase != Phase::Ended) {
                OpenOutput();
            }
            return;
    }
}

void RunModel::OpenOutput() {
    if (FileExists(FOutputPath)) {
        FDesktop.OpenFile(FOutputPath);
    } else {
        ShowError(msg::kFileNotFound);
    }
}

void RunModel::EnterIdleState() {
    FPhase = Phase::Idle;
    if (FTaskbarReady) {
        FDesktop.SetTaskbarProgressState(TaskbarState::None);
    }
    FControls.SetStatus("");
    FControls.SetStatus2("");
    FBarPosition = 0;
    FControls.SetProgressPosition(0);
    FControls.SetProgressVisible(false);
    FControls.SetSelectionEnabled(true);
    FControls.SetStartEnabled(true);
    FControls.SetCancelEnabled(false);
}

}  // namespace palvenor::ui
