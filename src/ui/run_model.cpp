#include "ui/run_model.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "core/base/messages.h"
#include "core/config/areas.h"
#include "core/config/output_name.h"
#include "core/config/paths.h"
#include "core/journal/resume_point.h"
#include "core/run/error_text.h"
#include "core/run/run_setup.h"
#include "core/system/instance_lock.h"
#include "core/text/visible_text.h"
#include "ui/box_text.h"
#include "ui/end_of_run.h"
#include "ui/end_questions.h"
#include "ui/interrupted_run_texts.h"
#include "ui/last_folder.h"
#include "ui/status_texts.h"
#include "ui/window_texts.h"

namespace palvenor::ui {

RunModel::RunModel(WindowControls& controls, Desktop& desktop, RunWorker& worker)
    : FControls(controls),
      FDesktop(desktop),
      FWorker(worker),
      FTaskbarReady(desktop.TaskbarReady()) {}

namespace {

// The interrupted runs the model asks about itself: those of this site.
// Another site's run is no run the user can go on with from the window.
std::vector<UnfinishedOutput> InterruptedRuns(const std::string& site_base) {
    std::vector<UnfinishedOutput> runs = UnfinishedOutputs(DefaultJournalFolder());
    std::erase_if(runs, [&site_base](const UnfinishedOutput& run) {
        return !CheckSameRun(run.point, site_base, std::nullopt).ok();
    });
    return runs;
}

// The run went through to its last area: the bar can show it full. A run
// that gave up stays where it stopped.
bool RanEveryArea(const RunOutcome& outcome) {
    return outcome.output_opened && !outcome.stopped && !outcome.error && !outcome.site_lost &&
           !outcome.layout_changed && outcome.failed_writes == 0;
}

std::vector<std::string> PathsOf(const std::vector<UnfinishedOutput>& runs) {
    std::vector<std::string> paths;
    for (const UnfinishedOutput& run : runs) {
        paths.push_back(run.csv_path);
    }
    return paths;
}

}  // namespace

// Every box the model shows goes through here.
MsgAnswer RunModel::Show(MessageRequest request) {
    request.text = WrapLongRuns(request.text);
    return FDesktop.ShowMessage(FControls.Handle(), request);
}

MsgAnswer RunModel::Ask(const std::string& text, const char* caption, MsgAnswer default_button) {
    return Show({text, caption, MsgButtons::YesNo, MsgIcon::Question, default_button});
}

void RunModel::ShowError(const std::string& text) {
    Show({text, msg::kErrorCaption, MsgButtons::Ok, MsgIcon::Information, MsgAnswer::Ok});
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
    const std::optional<std::string> site_base = SiteBaseForRun();
    if (!site_base || !PrepareOutputPath(*site_base, areas)) {
        return;
    }
    Result<RunConfig> config = AssembleRun({*site_base, areas, FOutputPath, std::nullopt, FResume});
    if (!config) {
        ShowError(SiteBaseErrorText(config.error()));
        return;
    }
    FRunStatus = RunStatus::Normal;
    EnterRunningState();
    FPhase = Phase::Running;
    InstanceLock::MarkRunning(true);
    FWorker.StartWorker(*std::move(config));
}

// The site address, and where it came from for the end of the run.
std::optional<std::string> RunModel::SiteBaseForRun() {
    std::optional<SiteAddress> site =
        SiteAddressForRun(FDesktop, FControls.Handle(), DefaultSettingsPath());
    if (!site) {
        return std::nullopt;
    }
    FSite = *std::move(site);
    return FSite.value;
}

// Asks for the CSV file and clears the way for it; false when no run may
// start. A file that holds an interrupted run is asked about instead of
// being overwritten: whether to go on, for a run of these areas; whether to
// lose it, for a run of others.
bool RunModel::PrepareOutputPath(const std::string& site_base, const std::vector<int>& areas) {
    FOutputPath = msg::kDefaultOutputName;
    FResume = false;
    const std::vector<UnfinishedOutput> interrupted = InterruptedRuns(site_base);
    const SaveRequest request{msg::kSaveDialogTitle, msg::kSaveDialogFilter, FOutputPath,
                              LoadLastFolder(), PathsOf(interrupted)};
    const std::optional<std::string> chosen = FDesktop.AskSavePath(FControls.Handle(), request);
    if (!chosen) {
        return false;
    }
    FOutputPath = WithCsvExtension(*chosen);
    const auto run = std::ranges::find_if(interrupted, [this](const UnfinishedOutput& run) {
        return IsResumableOutput({run.csv_path}, FOutputPath);
    });
    if (ModelAsksAbout(request, *chosen) && run != interrupted.end()) {
        const OutputChoice choice = CheckSameRun(run->point, std::nullopt, areas).ok()
                                        ? AskResume(run->point)
                                        : AskOverwriteOtherRun(run->point);
        FResume = choice == OutputChoice::Resume;
        if (choice != OutputChoice::StartOver) {
            return choice == OutputChoice::Resume;
        }
    }
    if (!FileExists(FOutputPath)) {
        return true;
    }
    if (const palvenor::Status removed = RemoveFile(FOutputPath); !removed.ok()) {
        ShowError(DescribeNotReplaced(removed.error()));
        return false;
    }
    return true;
}

RunModel::OutputChoice RunModel::AskResume(const ResumePoint& point) {
    switch (Show({ResumeQuestionText(point), msg::kResumeCaption, MsgButtons::YesNoCancel,
                  MsgIcon::Question, MsgAnswer::Yes})) {
        case MsgAnswer::Yes:
            return OutputChoice::Resume;
        case MsgAnswer::No:
            return OutputChoice::StartOver;
        default:
            return OutputChoice::Back;
    }
}

// Losing a run of other areas cannot be undone: No is the answer Enter gives.
RunModel::OutputChoice RunModel::AskOverwriteOtherRun(const ResumePoint& point) {
    return Ask(OtherRunQuestionText(FOutputPath, point), msg::kOverwriteCaption, MsgAnswer::No) ==
                   MsgAnswer::Yes
               ? OutputChoice::StartOver
               : OutputChoice::Back;
}

void RunModel::EnterRunningState() {
    FDesktop.SetBusyCursor();
    SavedCursor = true;
    FControls.SetSelectionEnabled(false);
    FControls.SetStartEnabled(false);
    FControls.SetCancelEnabled(true);
    FAreasBegun = 0;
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
    if (FPhase != Phase::Running || FOpenQuestion != Question::None) {
        return;
    }
    if (FRunStatus != RunStatus::Normal) {
        // Pressed again while a stopped worker winds down.
        FWorker.RequestStop();
        return;
    }
    const MsgAnswer answer = AskDuringRun(Question::Cancel);
    if (TakeDeferredEnd()) {
        // The run ended while the question was open; the question was taken
        // away and the end is shown instead.
        FinishRun(FRunStatus);
        return;
    }
    if (answer == MsgAnswer::Yes) {
        FRunStatus = RunStatus::Stopped;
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
    if (FOpenQuestion != Question::None) {
        return;
    }
    const MsgAnswer answer = AskDuringRun(Question::Close);
    if (TakeDeferredEnd()) {
        // The run ended while the user was asked: Yes still ends the program,
        // without the completion question; No shows the end of the run.
        FinishRun(answer == MsgAnswer::Yes ? RunStatus::CloseConfirmed : FRunStatus);
        return;
    }
    if (answer != MsgAnswer::Yes) {
        return;
    }
    if (FPhase == Phase::Running) {
        FRunStatus = RunStatus::CloseConfirmed;
        StopForClose();
    } else if (FPhase == Phase::Finishing) {
        // The end of the run is on the screen: nothing is left to wait for.
        FinishRun(RunStatus::CloseConfirmed);
    }
}

MsgAnswer RunModel::AskDuringRun(Question question) {
    FOpenQuestion = question;
    const MsgAnswer answer = question == Question::Cancel
                                 ? Ask(msg::kCancelQuestion, msg::kCancelCaption, MsgAnswer::Yes)
                                 : Ask(msg::kCloseQuestion, msg::kCloseCaption, MsgAnswer::Yes);
    FOpenQuestion = Question::None;
    return answer;
}

bool RunModel::TakeDeferredEnd() {
    return std::exchange(FEndDeferred, false) && FPhase == Phase::Finishing;
}

// The program ends once the worker has handed over.
void RunModel::StopForClose() {
    FWorker.RequestStop();
    FRunStatus = RunStatus::Closing;
}

void RunModel::SyncInitProgress(int area_total) {
    FAreasBegun = 0;
    FBarPosition = 0;
    FBarMaximum = area_total * kBarStepsPerArea;
    FControls.SetProgressRange(FBarMaximum);
}

void RunModel::SyncStepArea() {
    ++FAreasBegun;
    ShowBar((FAreasBegun - 1) * kBarStepsPerArea, true);
}

// The labels say what the site announced; the bar never runs past the area.
void RunModel::SyncShowCount(int current_area, int hit_done, int hit_total) {
    FControls.SetStatus2(current_area >= 0 && current_area < kAreaCount ? AreaNames[current_area]
                                                                        : "");
    FControls.SetStatus(RunningCountText(hit_done, hit_total));
    const int done_in_area =
        hit_total > 0 ? static_cast<int>(static_cast<long long>(std::min(hit_done, hit_total)) *
                                         kBarStepsPerArea / hit_total)
                      : 0;
    ShowBar((FAreasBegun - 1) * kBarStepsPerArea + done_in_area, false);
}

// Entries come many times a second without a pause: the launcher hears of
// a change only. Each area's start is told whatever the position, so the
// first one makes the launcher's progress visible.
void RunModel::ShowBar(int position, bool always) {
    if (position == FBarPosition && !always) {
        return;
    }
    FBarPosition = position;
    FControls.SetProgressPosition(position);
    if (FTaskbarReady) {
        FDesktop.SetTaskbarProgressValue(position, FBarMaximum);
    }
}

void RunModel::SyncFinish(const RunOutcome& outcome) {
    if (FPhase != Phase::Running) {
        return;
    }
    FPhase = Phase::Finishing;
    InstanceLock::MarkRunning(false);
    FOutcome = outcome;
    // The next dialog opens where a file could be made, and only there.
    if (outcome.output_opened) {
        SaveLastFolder(FOutputPath);
    }
    if (FRunStatus == RunStatus::Normal && !outcome.found_any) {
        FRunStatus = RunStatus::NothingFound;
    }
    if (RanEveryArea(outcome)) {
        // Also when a list held fewer entries than it announced.
        ShowBar(FBarMaximum, false);
    }
    if (FOpenQuestion != Question::None) {
        FEndDeferred = true;
        if (FOpenQuestion == Question::Cancel) {
            // Stopping a run that has ended means nothing any more.
            FDesktop.DismissMessage();
        }
        return;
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
        // The window goes: nothing is started from it any more.
        FPhase = Phase::Ended;
        FControls.SetStartEnabled(false);
        FControls.SetCancelEnabled(false);
        FControls.SaveSettings();
        FControls.EndEventLoop();
        return;
    }
    // The window tells the end by itself, before and after any box.
    ShowEndState(DescribeEndLabels(outcome, FOutcome));
    ShowOutcome(outcome);
    // A close confirmed while the end was on the screen has ended the program.
    if (FPhase != Phase::Ended) {
        FPhase = Phase::Idle;
    }
}

void RunModel::ShowOutcome(RunStatus outcome) {
    const EndOfRun end = DescribeEnd(outcome, FOutcome);
    switch (end.kind) {
        case EndOfRun::Kind::Silent:
            return;
        case EndOfRun::Kind::Error:
            ShowErrorEnd(FDesktop, FControls.Handle(), end.text, {FOutcome, FSite, FResume},
                         WindowFollowUps(FDesktop, FControls.Handle()),
                         [this] { return FPhase != Phase::Ended; });
            return;
        case EndOfRun::Kind::NothingFound:
            Show({end.text, msg::kNothingFoundCaption, MsgButtons::Ok, MsgIcon::Information,
                  MsgAnswer::Ok});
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
    if (!FileExists(FOutputPath)) {
        ShowError(msg::kFileNotFound);
    } else if (!FDesktop.OpenFile(FOutputPath)) {
        ShowError(std::string(msg::kOpenFailed) + "\n" + VisibleText(FOutputPath));
    }
}

// The controls are the user's again; the bar stays where the run left it
// and the labels say how it ended, until the next Start.
void RunModel::ShowEndState(const EndLabels& labels) {
    if (FTaskbarReady) {
        FDesktop.SetTaskbarProgressState(TaskbarState::None);
    }
    FControls.SetStatus2(labels.outcome);
    FControls.SetStatus(labels.count);
    FControls.SetSelectionEnabled(true);
    FControls.SetStartEnabled(true);
    FControls.SetCancelEnabled(false);
}

}  // namespace palvenor::ui
