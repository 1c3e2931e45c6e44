// The main window: the area list with its select-all box, Start and Cancel,
// two status lines and the progress bar. Building the window and the area
// selection live in frm_main.cpp and frm_main_areas.cpp; the run control and
// the worker's callbacks in frm_main_run.cpp and frm_main_progress.cpp.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <atomic>
#include <vector>

#include "app/desktop.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace palvenor::app {

class TMyThread;

// Values of RunStatus: how the current or last run ended, or what was asked of it.
inline constexpr int kRunNormal = 0;          // running, or ended with records
inline constexpr int kRunNothingFound = 1;    // ended without a record
inline constexpr int kRunStopped = 2;         // Cancel confirmed
inline constexpr int kRunCloseConfirmed = 5;  // passing value of a confirmed close
inline constexpr int kRunClosing = 6;         // close confirmed, worker asked to stop

class TFrmMain : public QWidget {
    Q_OBJECT

public:
    explicit TFrmMain(Desktop& desktop, QWidget* parent = nullptr);
    ~TFrmMain() override;

    QCheckBox* chkArea = nullptr;
    QListWidget* lstArea = nullptr;
    QPushButton* btnAction = nullptr;
    QPushButton* btnCancel = nullptr;
    QLabel* lblStatus = nullptr;
    QLabel* lblStatus2 = nullptr;
    QProgressBar* prgBar = nullptr;

    // Area selection and its settings.
    void chkAreaClick();
    void lstAreaClickCheck();
    void LoadSettings();
    void SaveSettings();

    // Run control.
    void btnActionClick();
    void btnCancelClick();
    void FormCloseQuery(bool& CanClose);
    void FinishRun(int outcome);

    // The worker's callbacks; main thread, while the worker waits.
    void SyncInitProgress(int area_total);
    void SyncStepArea();
    void SyncShowCount(int current_area, int hit_done, int hit_total);
    void SyncFinish();

    // Lets a worker that is still alive end: asks it to stop and serves its
    // callbacks until its thread has finished. Any hand-over after this is
    // ignored. Call before the window goes away.
    void JoinWorker();

    std::vector<int> TickedAreas() const;
    int GetRunStatus() const { return RunStatus; }
    bool IsRunning() const { return FRunning.load(); }
    TMyThread* Worker() const;
    // The last run's worker object still exists (it deletes itself once its
    // thread has finished).
    bool WorkerAlive() const { return !FLastWorker.isNull(); }
    QString OutputPath() const { return FOutputPath; }

signals:
    // FinishRun after a close request: the application's event loop should end.
    void EndProgram();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    friend class TMyThread;

    void BuildControls();
    void BindHandlers();
    void FormCreate();
    void WMLoadSettings();
    void SelectItem(int index);
    void SetStatus(QLabel* label, const QString& text);

    bool PrepareOutputPath();
    void EnterRunningState();
    void StartWorker(const QString& site_base);
    void ShowOutcome(int outcome);
    void EnterIdleState();
    MsgAnswer Ask(const QString& text, const char* caption, MsgAnswer default_button);
    void ShowError(const QString& text);

    Desktop& FDesktop;
    QPointer<TMyThread> FWorker;
    std::atomic<int> FFoundAny{0};
    bool FTaskbarReady = false;
    std::atomic<bool> FRunning{false};
    QString FOutputPath;
    // False when the last run could not create its output file.
    std::atomic<bool> FOutputOpened{true};
    // Pages the last run could not fetch, and writes to its file that failed.
    std::atomic<int> FFailedPages{0};
    std::atomic<int> FFailedWrites{0};

    int RunStatus = kRunNormal;
    // The busy cursor is pushed over the one in effect when the run started.
    bool SavedCursor = false;
    bool FSettingsPosted = false;
    // The program's end has been handled; a late hand-over changes nothing.
    bool FEnding = false;
    bool FSaveFailureReported = false;
    // The worker of the last run, kept past the hand-over so that it can be joined.
    QPointer<TMyThread> FLastWorker;
};

}  // namespace palvenor::app
