// The main window: the area list with its select-all box, Start and Cancel,
// two status lines and the progress bar. A view over the run model: it builds
// the controls, forwards clicks, the close request and the worker's calls to
// the model, and draws what the model sets. Building the window and its
// messages live in frm_main.cpp, the area selection in frm_main_areas.cpp,
// the controls the model drives and the worker in frm_main_run.cpp.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/run_model.h"
#include "ui/run_worker.h"
#include "ui/window_controls.h"
#include "win/area_list.h"
#include "win/desktop_win.h"
#include "win/my_thread.h"

namespace palvenor::win {

// Posted to itself when the window is first shown: the ticks are loaded
// from the queue, once the window is on screen.
inline constexpr UINT WM_LOADSETTINGS = WM_USER + 100;

class TFrmMain : private ui::WindowControls, private ui::RunWorker {
public:
    explicit TFrmMain(WinDesktop& desktop);
    TFrmMain(const TFrmMain&) = delete;
    TFrmMain& operator=(const TFrmMain&) = delete;
    ~TFrmMain() override;

    // Creates the window, hidden; false when the system refused.
    bool Create();
    HWND Window() const { return FHandle; }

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

    // Area selection and its settings.
    void chkAreaClick();
    void lstAreaClickCheck();
    void WMLoadSettings();
    void LoadSettings();
    void SaveSettings() override;
    std::vector<int> TickedAreas() override;
    bool AllTicked() const;

    // WindowControls
    ui::WindowHandle Handle() override { return FHandle; }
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

    WinDesktop& FDesktop;
    ui::RunModel FModel;
    HWND FHandle = nullptr;
    HWND chkArea = nullptr;
    AreaList lstArea;
    HWND btnAction = nullptr;
    HWND btnCancel = nullptr;
    HWND lblStatus = nullptr;
    HWND lblStatus2 = nullptr;
    HWND prgBar = nullptr;
    // The status lines' texts, kept to size them again at another scale.
    std::wstring FStatusText;
    std::wstring FStatus2Text;

    int FDpi = 96;
    HFONT FWindowFont = nullptr;
    HFONT FListFont = nullptr;
    // The control that had the focus when the window was last deactivated.
    HWND FFocus = nullptr;
    bool FSettingsPosted = false;
    bool FSaveFailureReported = false;
    std::optional<std::string> FFailure;
    // The worker of the last run, kept past the hand-over so that it can be joined.
    std::unique_ptr<TMyThread> FLastWorker;
};

}  // namespace palvenor::win
