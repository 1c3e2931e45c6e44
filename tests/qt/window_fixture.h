// One window per test with its own scripted desktop and every file it uses
// (settings, page file, instance lock) in a fresh temporary folder.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "qt/main_window.h"
#include "scripted_desktop.h"

namespace palvenor::qt::test {

using ui::test::DesktopCall;
using ui::test::ScriptedDesktop;

class WindowFixture {
public:
    WindowFixture();
    ~WindowFixture();
    WindowFixture(const WindowFixture&) = delete;
    WindowFixture& operator=(const WindowFixture&) = delete;

    QString FilePath(const QString& name) const;
    QString SettingsPath() const { return FilePath(QStringLiteral("kst.ini")); }
    QString PagePath() const { return FilePath(QStringLiteral("tmp.dat")); }
    void WriteSettings(const QByteArray& content) const;
    QByteArray ReadSettings() const;

    // Builds and shows the window and waits until it has loaded its settings.
    MainWindow& Open();
    MainWindow& Window() { return *window_; }
    ScriptedDesktop& Desktop() { return desktop_; }

    // The tick marks as "0"/"1" per item, the form the settings file keeps.
    QString TickPattern() const;
    void Tick(const std::vector<int>& indexes);

    // The user picks `path` in the save dialog and presses Start.
    void PressStart(const QString& path);
    // The window is back in its idle state and the worker is gone; false after
    // timeout_ms.
    bool WaitIdle(int timeout_ms);

private:
    QTemporaryDir dir_;
    ScriptedDesktop desktop_;
    std::unique_ptr<MainWindow> window_;
};

// Makes a folder or file refuse changes, also to root (which ignores the mode
// bits): read-only mode plus, where the file system has it, the immutable flag.
// Undone by the destructor.
class Unwritable {
public:
    explicit Unwritable(const QString& path);
    ~Unwritable();
    Unwritable(const Unwritable&) = delete;
    Unwritable& operator=(const Unwritable&) = delete;

    // False when nothing could make the path refuse changes here.
    bool Holds() const { return holds_; }

private:
    bool SetImmutable(bool on) const;

    std::string path_;
    unsigned mode_ = 0;
    bool immutable_ = false;
    bool holds_ = false;
};

}  // namespace palvenor::qt::test
