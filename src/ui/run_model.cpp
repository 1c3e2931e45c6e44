#include "ui/run_model.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "core/base/messages.h"
#include "core/config/areas.h"
#include "core/config/output_name.h"
#include "core/config/paths.h"
#include "core/journal/resume_point.h"
#include "core/journal/run_journal.h"
#include "core/run/error_text.h"
#include "core/run/previous_file.h"
#include "core/run/run_setup.h"
#include "core/system/instance_lock.h"
#include "core/text/visible_text.h"
#include "ui/box_text.h"
#include "ui/dialog_memory.h"
#include "ui/end_of_run.h"
#include "ui/end_questions.h"
#include "ui/interrupted_run_texts.h"
#include "ui/status_texts.h"
#include "ui/window_texts.h"

namespace palvenor::ui {

RunModel::RunModel(WindowControls& controls, Desktop& desktop, RunWorker& worker)
    : controls_(controls),
      desktop_(desktop),
      worker_(worker),
      taskbar_ready_(desktop.TaskbarReady()) {}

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

// The name the dialog offers, with the extension of the type it opens with:
// 弁理士一覧.csv, 弁理士一覧.xlsx.
std::string DefaultFileName(FileForm form) {
    const std::string name = msg::kDefaultOutputName;
    return name.substr(0, name.rfind('.')) + InfoOf(form).extension;
}

std::vector<FileForm> EveryForm() {
    std::vector<FileForm> forms;
    for (const FileFormInfo& info : kFileForms) {
        forms.push_back(info.form);
    }
    return forms;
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
    return desktop_.ShowMessage(controls_.Handle(), request);
}

MsgAnswer RunModel::Ask(const std::string& text, const char* caption, MsgAnswer default_button) {
    return Show({text, caption, MsgButtons::YesNo, MsgIcon::Question, default_button});
}

void RunModel::ShowError(const std::string& text) {
    Show({text, msg::kErrorCaption, MsgButtons::Ok, MsgIcon::Information, MsgAnswer::Ok});
}

bool RunModel::StartClicked() {
    if (phase_ != Phase::Idle) {
        return false;
    }
    const std::vector<int> areas = controls_.TickedAreas();
    if (areas.empty()) {
        ShowError(msg::kNoAreaSelected);
        return false;
    }
    const std::optional<std::string> site_base = SiteBaseForRun();
    if (!site_base || !PrepareOutputPath(*site_base, areas)) {
        return false;
    }
    // Going on keeps the interrupted file's own form, and a comparison the
    // previous file's, whichever CSV type the dialog showed: one file never
    // mixes two encodings, nor changes its own without a word.
    const std::optional<FileForm> form =
        resume_ || previous_path_ ? std::nullopt : std::optional(form_);
    inputs_ = {*site_base, areas, output_path_,   std::nullopt,
               resume_,    form,  previous_path_, update_};
    Result<RunConfig> config = AssembleRun(inputs_);
    if (!config) {
        ShowError(SiteBaseErrorText(config.error()));
        return false;
    }
    run_status_ = RunStatus::Normal;
    EnterRunningState();
    phase_ = Phase::Running;
    InstanceLock::MarkRunning(true);
    worker_.StartWorker(*std::move(config));
    return true;
}

// The site address, and where it came from for the end of the run.
std::optional<std::string> RunModel::SiteBaseForRun() {
    std::optional<SiteAddress> site =
        SiteAddressForRun(desktop_, controls_.Handle(), DefaultSettingsPath());
    if (!site) {
        return std::nullopt;
    }
    site_ = *std::move(site);
    return site_.value;
}

// Asks for the result file and its form and clears the way for it; false
// when no run may start. A file that holds an interrupted run is asked about
// instead of being overwritten: whether to go on, for a run of these areas;
// whether to lose it, for a run of others. A result file of the site is asked
// about next: whether to update it, or fetch every page again and compare.
// No file the user chose is removed here: a run replaces it only once
// finished, so a stop or a failure leaves it as it was. The file is found by
// the path the chosen form gives, so a run of another form under the same
// name with another extension is left alone.
bool RunModel::PrepareOutputPath(const std::string& site_base, const std::vector<int>& areas) {
    form_ = LoadLastForm();
    output_path_ = DefaultFileName(form_);
    resume_ = false;
    previous_path_.reset();
    update_ = false;
    const std::vector<UnfinishedOutput> interrupted = InterruptedRuns(site_base);
    const SaveRequest request{msg::kSaveDialogTitle, EveryForm(),          form_,    output_path_,
                              LoadLastFolder(),      PathsOf(interrupted), site_base};
    const std::optional<SaveChoice> chosen = desktop_.AskSavePath(controls_.Handle(), request);
    if (!chosen) {
        return false;
    }
    // The type is the user's liking, kept whether or not this run gets going.
    form_ = chosen->form;
    SaveLastForm(form_);
    output_path_ = WithFormExtension(chosen->path, form_);
    const auto run = std::ranges::find_if(interrupted, [this](const UnfinishedOutput& run) {
        return IsResumableOutput({run.csv_path}, output_path_);
    });
    if (ModelAsksAbout(request, *chosen)) {
        // An interrupted run's file starts as a result file: its run is asked
        // about, not whether to update it.
        const OutputChoice choice =
            run != interrupted.end() ? AskAboutRun(run->point, areas) : AskUpdate();
        if (!TakeChoice(choice, run != interrupted.end() ? &run->point : nullptr, site_base,
                        areas)) {
            return false;
        }
    }
    // A file held open by another program is told now, not after the run.
    if (const Status replaceable = CheckReplaceable(output_path_); !replaceable.ok()) {
        ShowError(DescribeNotReplaced(replaceable.error()));
        return false;
    }
    return true;
}

// Starting over gives up only what the interrupted run itself wrote. One
// that compared with a previous file starts that comparison again, as it
// was asked for; the file it was to replace is asked about as any result
// file is once its run is given up.
bool RunModel::TakeChoice(OutputChoice choice, const ResumePoint* interrupted,
                          const std::string& site_base, const std::vector<int>& areas) {
    switch (choice) {
        case OutputChoice::Resume:
            resume_ = true;
            return true;
        case OutputChoice::Update:
        case OutputChoice::FetchAndCompare:
            previous_path_ = output_path_;
            update_ = choice == OutputChoice::Update;
            return true;
        case OutputChoice::Back:
            return false;
        case OutputChoice::StartOver:
            break;
    }
    if (interrupted == nullptr) {
        return true;
    }
    const JournalHeader& header = interrupted->header;
    DiscardUnfinishedRun(DefaultJournalFolder(), header);
    if (header.previous && CheckSameRun(*interrupted, std::nullopt, areas).ok() &&
        FileExists(header.previous->path)) {
        previous_path_ = header.previous->path;
        update_ = header.previous->update;
        return true;
    }
    if (IsResultFileOf(output_path_, site_base)) {
        return TakeChoice(AskUpdate(), nullptr, site_base, areas);
    }
    return true;
}

RunModel::OutputChoice RunModel::AskAboutRun(const ResumePoint& point,
                                             const std::vector<int>& areas) {
    return CheckSameRun(point, std::nullopt, areas).ok() ? AskResume(point)
                                                         : AskOverwriteOtherRun(point);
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

RunModel::OutputChoice RunModel::AskUpdate() {
    const std::string text = std::string(msg::kUpdateQuestion) + "\n" + msg::kUpdateYesMeans +
                             "\n" + msg::kUpdateNoMeans;
    switch (Show(
        {text, msg::kUpdateCaption, MsgButtons::YesNoCancel, MsgIcon::Question, MsgAnswer::Yes})) {
        case MsgAnswer::Yes:
            return OutputChoice::Update;
        case MsgAnswer::No:
            return OutputChoice::FetchAndCompare;
        default:
            return OutputChoice::Back;
    }
}

// Losing a run of other areas cannot be undone: No is the answer Enter gives.
RunModel::OutputChoice RunModel::AskOverwriteOtherRun(const ResumePoint& point) {
    return Ask(OtherRunQuestionText(output_path_, point), msg::kOverwriteCaption, MsgAnswer::No) ==
                   MsgAnswer::Yes
               ? OutputChoice::StartOver
               : OutputChoice::Back;
}

void RunModel::EnterRunningState() {
    desktop_.SetBusyCursor();
    SavedCursor = true;
    controls_.SetSelectionEnabled(false);
    controls_.SetStartEnabled(false);
    controls_.SetCancelEnabled(true);
    areas_begun_ = 0;
    bar_position_ = 0;
    controls_.SetProgressPosition(0);
    controls_.SetProgressVisible(true);
    controls_.SetStatus2("");
    controls_.ResetStatusColour();
    controls_.SetStatus(msg::kFetching);
    // The running state shows before the worker takes the first page.
    controls_.RepaintNow();
}

bool RunModel::CancelClicked() {
    // Once the hand-over has arrived the run is over; its end is being shown.
    if (phase_ != Phase::Running || open_question_ != Question::None) {
        return false;
    }
    if (run_status_ != RunStatus::Normal) {
        // Pressed again while a stopped worker winds down.
        worker_.RequestStop();
        return true;
    }
    const MsgAnswer answer = AskDuringRun(Question::Cancel);
    if (TakeDeferredEnd()) {
        // The run ended while the question was open; the question was taken
        // away and the end is shown instead.
        FinishRun(run_status_);
        return false;
    }
    if (answer != MsgAnswer::Yes) {
        return false;
    }
    run_status_ = RunStatus::Stopped;
    worker_.RequestStop();
    return true;
}

bool RunModel::CloseRequested() {
    if (phase_ == Phase::Ended) {
        return true;
    }
    if (phase_ == Phase::Idle) {
        controls_.SaveSettings();
        return true;
    }
    // Whatever happens next, the window stays until the run has ended.
    if (open_question_ != Question::None) {
        return false;
    }
    const MsgAnswer answer = AskDuringRun(Question::Close);
    if (TakeDeferredEnd()) {
        // The run ended while the user was asked: Yes still ends the program,
        // without the completion question; No shows the end of the run.
        FinishRun(answer == MsgAnswer::Yes ? RunStatus::CloseConfirmed : run_status_);
        return false;
    }
    if (answer != MsgAnswer::Yes) {
        return false;
    }
    if (phase_ == Phase::Running) {
        run_status_ = RunStatus::CloseConfirmed;
        StopForClose();
    } else if (phase_ == Phase::Finishing) {
        // The end of the run is on the screen: nothing is left to wait for.
        FinishRun(RunStatus::CloseConfirmed);
    }
    return false;
}

void RunModel::SessionEnding() {
    if (phase_ == Phase::Ended) {
        return;
    }
    if (phase_ == Phase::Running) {
        run_status_ = RunStatus::Stopped;
        worker_.RequestStop();
    }
    if (open_question_ != Question::None) {
        desktop_.DismissMessage();
    }
    phase_ = Phase::Ended;
    controls_.SaveSettings();
    controls_.EndEventLoop();
}

MsgAnswer RunModel::AskDuringRun(Question question) {
    open_question_ = question;
    const MsgAnswer answer = question == Question::Cancel
                                 ? Ask(msg::kCancelQuestion, msg::kCancelCaption, MsgAnswer::Yes)
                                 : Ask(msg::kCloseQuestion, msg::kCloseCaption, MsgAnswer::Yes);
    open_question_ = Question::None;
    return answer;
}

bool RunModel::TakeDeferredEnd() {
    return std::exchange(end_deferred_, false) && phase_ == Phase::Finishing;
}

// The program ends once the worker has handed over.
void RunModel::StopForClose() {
    worker_.RequestStop();
    run_status_ = RunStatus::Closing;
}

void RunModel::OnRunStarted(int area_count) {
    areas_begun_ = 0;
    bar_position_ = 0;
    bar_maximum_ = area_count * kBarStepsPerArea;
    controls_.SetProgressRange(bar_maximum_);
}

void RunModel::OnAreaStarted() {
    ++areas_begun_;
    ShowBar((areas_begun_ - 1) * kBarStepsPerArea, true);
}

// The labels say what the site announced; the bar never runs past the area.
void RunModel::OnEntryDone(int current_area, int entries_done, int entries_announced) {
    controls_.SetStatus2(current_area >= 0 && current_area < kAreaCount ? AreaNames[current_area]
                                                                        : "");
    controls_.SetStatus(RunningCountText(entries_done, entries_announced));
    const int done_in_area =
        entries_announced > 0
            ? static_cast<int>(static_cast<long long>(std::min(entries_done, entries_announced)) *
                               kBarStepsPerArea / entries_announced)
            : 0;
    ShowBar((areas_begun_ - 1) * kBarStepsPerArea + done_in_area, false);
}

// Entries come many times a second without a pause: the launcher hears of
// a change only. Each area's start is told whatever the position, so the
// first one makes the launcher's progress visible.
void RunModel::ShowBar(int position, bool always) {
    if (position == bar_position_ && !always) {
        return;
    }
    bar_position_ = position;
    controls_.SetProgressPosition(position);
    if (taskbar_ready_) {
        desktop_.SetTaskbarProgressValue(position, bar_maximum_);
    }
}

void RunModel::OnRunFinished(const RunOutcome& outcome) {
    if (phase_ != Phase::Running) {
        return;
    }
    phase_ = Phase::Finishing;
    InstanceLock::MarkRunning(false);
    outcome_ = outcome;
    // The next dialog opens where a file could be made, and only there.
    if (outcome.output_opened) {
        SaveLastFolder(output_path_);
    }
    if (run_status_ == RunStatus::Normal && !outcome.found_any) {
        run_status_ = RunStatus::NothingFound;
    }
    if (RanEveryArea(outcome)) {
        // Also when a list held fewer entries than it announced.
        ShowBar(bar_maximum_, false);
    }
    if (open_question_ != Question::None) {
        end_deferred_ = true;
        if (open_question_ == Question::Cancel) {
            // Stopping a run that has ended means nothing any more.
            desktop_.DismissMessage();
        }
        return;
    }
    FinishRun(run_status_);
}

void RunModel::Shutdown() {
    phase_ = Phase::Ended;
}

void RunModel::FinishRun(RunStatus outcome) {
    if (SavedCursor) {
        desktop_.RestoreCursor();
        SavedCursor = false;
    }
    if (outcome == RunStatus::CloseConfirmed || outcome == RunStatus::Closing) {
        // The window goes: nothing is started from it any more.
        phase_ = Phase::Ended;
        controls_.SetStartEnabled(false);
        controls_.SetCancelEnabled(false);
        controls_.SaveSettings();
        controls_.EndEventLoop();
        return;
    }
    // The window tells the end by itself, before and after any box.
    ShowEndState(DescribeEndLabels(outcome, outcome_));
    ShowOutcome(outcome);
    // A close confirmed while the end was on the screen has ended the program.
    if (phase_ != Phase::Ended) {
        phase_ = Phase::Idle;
    }
}

void RunModel::ShowOutcome(RunStatus outcome) {
    const EndOfRun end = DescribeEnd(outcome, outcome_, output_path_);
    switch (end.kind) {
        case EndOfRun::Kind::Silent:
            return;
        case EndOfRun::Kind::Error:
            ShowErrorEnd(desktop_, controls_.Handle(), end.text, {outcome_, site_, resume_},
                         WindowFollowUps(desktop_, controls_.Handle()),
                         [this] { return phase_ != Phase::Ended; });
            return;
        case EndOfRun::Kind::NothingFound:
            Show({end.text, msg::kNothingFoundCaption, MsgButtons::Ok, MsgIcon::Information,
                  MsgAnswer::Ok});
            return;
        case EndOfRun::Kind::Completed:
            desktop_.Beep();
            desktop_.Alert(controls_.Handle());
            if (Ask(end.text, msg::kDoneCaption, MsgAnswer::No) == MsgAnswer::Yes &&
                phase_ != Phase::Ended) {
                OpenOutput();
            }
            return;
    }
}

// The file this run wrote: beside the previous one when that was left as it
// was, as the end's message says.
void RunModel::OpenOutput() {
    const std::string& path = outcome_.kept_beside ? *outcome_.kept_beside : output_path_;
    if (!FileExists(path)) {
        ShowError(msg::kFileNotFound);
    } else if (!desktop_.OpenFile(path)) {
        ShowError(std::string(msg::kOpenFailed) + "\n" + VisibleText(path));
    }
}

// The controls are the user's again; the bar stays where the run left it
// and the labels say how it ended, until the next Start.
void RunModel::ShowEndState(const EndLabels& labels) {
    if (taskbar_ready_) {
        desktop_.SetTaskbarProgressState(TaskbarState::None);
    }
    controls_.SetStatus2(labels.outcome);
    controls_.SetStatus(labels.count);
    controls_.SetSelectionEnabled(true);
    controls_.SetStartEnabled(true);
    controls_.SetCancelEnabled(false);
}

}  // namespace palvenor::ui
