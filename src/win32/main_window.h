// The main window: the area list with its select-all box, Start and Cancel,
// two status lines and the progress bar. A view over the run model: it builds
// the controls, forwards clicks, the close request and the worker's calls to
// the model, and draws what the model sets. Building the window and its
// messages live in main_window.cpp, the area selection in main_window_areas.cpp,
// the controls the model drives and the worker in main_window_run.cpp.
#pragma once

#include <oleacc.h>
#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/area_selection.h"
#include "ui/run_model.h"
#include "ui/run_worker.h"
#include "ui/window_controls.h"
#include "win32/area_list.h"
#include "win32/desktop.h"
#include "win32/scoped_win.h"
#include "win32/search_thread.h"

namespace palvenor::win32 {

// Posted to itself when the window is first shown: the ticks are loaded
// from the queue, once the window is on screen.
inline constexpr UINT WM_LOADSETTINGS = WM_USER + 100;

class MainWindow : private ui::WindowControls, private ui::RunWorker, private ui::AreaView {
public:
    explicit MainWindow(WinDesktop& desktop);
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;
    ~MainWindow() override;

    // Creates the window, hidden; false when the system refused.
    bool Create();
    HWND Window() const { return handle_; }

    // Lets a worker that is still alive end: asks it to stop and serves its
    // calls until its thread has finished. Any hand-over after this is
    // ignored. Call before the window goes away.
    void JoinWorker();
    // The message of the first exception a handler let out, if any.
    std::optional<std::string> TakeFailure();

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);
    void OnCommand(int id, int code);
    void OnActivate(bool active);
    void OnDpiChanged(int dpi, const RECT& suggested);
    LRESULT OnControlColour(HDC dc);

    // Building and laying out.
    void BuildControls();
    void MakeFonts();
    void LayOut();
    void Place(HWND control, int left, int top, int width, int height);
    void SetLabel(HWND label, const std::wstring& text);
    void NameProgressBar();

    // The ticks of the settings file, once the window shows.
    void LoadSettings();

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
    void SaveSettings() override;
    std::vector<int> TickedAreas() override;
    ui::WindowHandle Handle() override { return handle_; }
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

    WinDesktop& desktop_;
    ui::RunModel model_;
    HWND handle_ = nullptr;
    HWND select_all_box = nullptr;
    AreaList area_list;
    HWND start_button = nullptr;
    HWND cancel_button = nullptr;
    HWND count_label = nullptr;
    HWND area_label = nullptr;
    HWND progress_bar = nullptr;
    // The status lines' texts, kept to size them again at another scale.
    std::wstring count_text_;
    std::wstring area_text_;

    int dpi_ = 96;
    ScopedFont window_font_;
    ScopedFont list_font_;
    // The names given to controls without a caption, for screen readers.
    ScopedCom<IAccPropServices> control_names_;
    // The control that had the focus when the window was last deactivated.
    HWND focus_ = nullptr;
    bool settings_posted_ = false;
    ui::AreaSelection areas_{*this};
    std::optional<std::string> failure_;
    // The worker of the last run, kept past the hand-over so that it can be joined.
    std::unique_ptr<SearchThread> last_worker_;
};

}  // namespace palvenor::win32
