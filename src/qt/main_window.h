// The main window: the area list with its select-all box, Start and Cancel,
// two status lines and the progress bar. A view over the run model: it builds
// the widgets, forwards clicks, the close request and the worker's calls to
// the model, and draws what the model sets. Building the window lives in
// main_window.cpp, the area selection in main_window_areas.cpp, the controls the
// model drives and the worker in main_window_run.cpp.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <vector>

#include "ui/area_selection.h"
#include "ui/desktop.h"
#include "ui/run_model.h"
#include "ui/run_worker.h"
#include "ui/window_controls.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace palvenor::qt {

class SearchThread;

class MainWindow : public QWidget,
                   private ui::WindowControls,
                   private ui::RunWorker,
                   private ui::AreaView {
    Q_OBJECT

public:
    explicit MainWindow(ui::Desktop& desktop, QWidget* parent = nullptr);
    ~MainWindow() override;

    QCheckBox* select_all_box = nullptr;
    QListWidget* area_list = nullptr;
    QPushButton* start_button = nullptr;
    QPushButton* cancel_button = nullptr;
    QLabel* count_label = nullptr;
    QLabel* area_label = nullptr;
    QProgressBar* progress_bar = nullptr;

    // The ticks of the settings file: loaded from the queue once the window
    // shows, saved when it closes.
    void LoadSettings();
    void SaveSettings() override;

    // Lets a worker that is still alive end: asks it to stop and serves its
    // calls until its thread has finished. Any hand-over after this is
    // ignored. Call before the window goes away.
    void JoinWorker();

    // The run control behind the window; the worker's calls go to it.
    ui::RunModel& Model() { return model_; }
    const ui::RunModel& Model() const { return model_; }
    // The last run's worker object still exists (it deletes itself once its
    // thread has finished).
    bool WorkerAlive() const { return !last_worker_.isNull(); }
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
    void SetLabel(QLabel* label, const QString& text);

    // AreaView
    int AreaCount() const override;
    bool AreaTicked(int index) const override;
    void SetAreaTicked(int index, bool ticked) override;
    bool SelectAllTicked() const override;
    void SetSelectAllTicked(bool ticked) override;
    void FocusAreaList() override;
    void SelectArea(int index) override;
    void ReportSettingsNotSaved(const std::string& line) override;

    // WindowControls
    std::vector<int> TickedAreas() override;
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

    ui::RunModel model_;
    bool settings_posted_ = false;
    ui::AreaSelection areas_{*this};
    // The worker of the last run, kept past the hand-over so that it can be joined.
    QPointer<SearchThread> last_worker_;
};

}  // namespace palvenor::qt
