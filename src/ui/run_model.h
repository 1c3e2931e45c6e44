// The run control of the main window, without any toolkit: Start, Cancel, a
// close request during a run, the worker's progress and its hand-over, and
// the end of a run with its dialogs. A window forwards its events here and
// draws what the model sets through WindowControls; the model speaks to the
// user through Desktop and to the worker through RunWorker. Every call comes
// on the window's thread; a question box runs a nested event loop, so any of
// them can arrive while another one waits for the user's answer.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/journal/resume_point.h"
#include "core/run/run_host.h"
#include "core/run/run_setup.h"
#include "ui/desktop.h"
#include "ui/end_labels.h"
#include "ui/run_status.h"
#include "ui/run_worker.h"
#include "ui/site_address.h"
#include "ui/window_controls.h"
#include "ui/worker_calls.h"

namespace palvenor::ui {

class RunModel : public WorkerCalls {
public:
    static constexpr int kBarStepsPerArea = 1000;

    RunModel(WindowControls& controls, Desktop& desktop, RunWorker& worker);

    // Start; true when a run started.
    bool StartClicked();
    // The user's Cancel; true when the run was asked to stop.
    bool CancelClicked();
    // The window is asked to close; true when it may close now, false
    // when it stays (a run goes on, or ends first and closes it then).
    bool CloseRequested();

    // The user's session ends (signing off, shutting down): nothing is asked,
    // as no answer could come in time. A run is stopped as by Cancel, which
    // leaves its file whole and its journal to go on from; an open question
    // is taken away; the ticks are saved and the event loop ends. The window
    // then waits for the worker before it lets the session go on.
    void SessionEnding();

    // The worker's progress, each while the worker waits for it.
    void OnRunStarted(int area_count) override;
    void OnAreaStarted() override;
    void OnEntryDone(int current_area, int entries_done, int entries_announced) override;
    // The worker's hand-over: its last call. A run's end is handled once.
    void OnRunFinished(const RunOutcome& outcome) override;

    // The window is going away: what arrives from the worker from now on
    // changes nothing.
    void Shutdown();

    RunStatus CurrentStatus() const { return run_status_; }
    // From Start to the worker's hand-over.
    bool Running() const { return phase_ == Phase::Running; }
    // The program's end is under way.
    bool Ended() const { return phase_ == Phase::Ended; }
    const std::string& OutputPath() const { return output_path_; }
    // What the last run that got under way was asked to do.
    const RunInputs& StartedInputs() const { return inputs_; }

private:
    enum class Phase {
        Idle,
        Running,    // a worker runs; its hand-over has not arrived
        Finishing,  // the hand-over arrived; its end is due or on the screen
        Ended,      // the program ends
    };
    // The question of the run control waiting for the user's answer.
    enum class Question { None, Cancel, Close };

    std::optional<std::string> SiteBaseForRun();
    bool PrepareOutputPath(const std::string& site_base, const std::vector<int>& areas);
    // What to do with a chosen file the model asks about: one whose
    // unfinished run could go on, or a result file of the site.
    enum class OutputChoice { Resume, StartOver, Update, FetchAndCompare, Back };
    OutputChoice AskAboutRun(const ResumePoint& point, const std::vector<int>& areas);
    // Sets up the run the choice asks for; false when none is to start.
    bool TakeChoice(OutputChoice choice, const ResumePoint* interrupted,
                    const std::string& site_base, const std::vector<int>& areas);
    OutputChoice AskResume(const ResumePoint& point);
    OutputChoice AskUpdate();
    OutputChoice AskOverwriteOtherRun(const ResumePoint& point);
    void EnterRunningState();
    void StopForClose();
    MsgAnswer AskDuringRun(Question question);
    bool TakeDeferredEnd();
    void ShowBar(int position, bool always);
    void FinishRun(RunStatus outcome);
    void ShowOutcome(RunStatus outcome);
    void OpenOutput();
    void ShowEndState(const EndLabels& labels);
    MsgAnswer Show(MessageRequest request);
    MsgAnswer Ask(const std::string& text, const char* caption, MsgAnswer default_button);
    void ShowError(const std::string& text);

    WindowControls& controls_;
    Desktop& desktop_;
    RunWorker& worker_;
    const bool taskbar_ready_;

    Phase phase_ = Phase::Idle;
    RunStatus run_status_ = RunStatus::Normal;
    std::string output_path_;
    FileForm form_ = FileForm::kShiftJisCsv;
    // The address the run asked, for the questions at its end.
    SiteAddress site_;
    // The run chosen goes on with the unfinished one that wrote output_path_.
    bool resume_ = false;
    // The result file the run compares with, and whether it takes over its
    // records of the entries still listed.
    std::optional<std::string> previous_path_;
    bool update_ = false;
    RunInputs inputs_;
    RunOutcome outcome_;
    // The busy cursor is pushed over the one in effect when the run started.
    bool SavedCursor = false;
    Question open_question_ = Question::None;
    // The hand-over came while a question was open: the run's end is shown
    // once the question has gone.
    bool end_deferred_ = false;
    // The bar counts areas done plus the part of the area in work that is
    // done, kBarStepsPerArea steps an area.
    int areas_begun_ = 0;
    int bar_position_ = 0;
    int bar_maximum_ = 0;
};

}  // namespace palvenor::ui
