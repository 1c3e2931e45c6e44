// The main window: the area list with its select-all box, Start and Cancel,
// two status lines and the progress bar. A view over the run model: it builds
// the widgets, forwards clicks, the close request and the worker's calls to
// the model, and draws what the model sets. Building the window lives in
// frm_main.cpp, the area selection in frm_main_areas.cpp, the controls the
// model drives and the worker in frm_main_run.cpp.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <vector>

#include "ui/desktop.h"
#include "ui/run_model.h"
#include "ui/run_worker.h"
#include "ui/window_controls.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace palvenor::app {

class TMyThread;

class TFrmMain : public QWidget, private ui::WindowControls, private ui::RunWorker {
    Q_OBJECT

public:
    explicit TFrmMain(ui::Desktop& desktop, QWidget* parent = nullptr);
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
    void SaveSettings() override;
    std::vector<int> TickedAreas() override;

    // Lets a worker that is still alive end: asks it to stop and serves its
    // calls until its thread has finished. Any hand-over after this is
    // ignored. Call before the window goes away.
    void JoinWorker();

    // The run control behind the window; the worker's calls go to it.
    ui::RunModel& Model() { return FModel; }
    const ui::RunModel& Model() const { return FModel; }
    // The last run's worker object still exists (it deletes itself once its
    // thread has finished).
    bool WorkerAlive() const { return !FLastWorker.isNull(); }
    QString OutputPath() const;

signals:
    // The run model has ended the program: the event loop should end.
    void EndProgram();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    void BindHandlers();
    void WMLoadSettings();
    void SelectItem(int index);
    void SetLabel(QLabel* label, const QString& text);

    // WindowControls
    ui::WindowHandle Handle() override;
    void SetSelectionEnabled(bool enabled) override;
    void SetStartEnabled(bool enabled) override;
    void SetCancelEnabled(bool enabled) override;
    void SetStatus(const std::string& text) override;
    void SetStatus2(const std::string& text) override;
    void ResetStatusColour() override;
    void SetProgressRange(int maximum) override;
    void SetProgressPosition(int position) override;
    void SetProgressVisible(bool visible) override;
    void RepaintNow() override;
    void EndEventLoop() override;

    // RunWorker
    void StartWorker(RunConfig config) override;
    void RequestStop() override;

    ui::RunModel FModel;
    bool FSettingsPosted = false;
    bool FSaveFailureReported = false;
    // The worker of the last run, kept past the hand-over so that it can be joined.
    QPointer<TMyThread> FLastWorker;
};

}  // namespace palvenor::app
