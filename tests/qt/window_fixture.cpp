/*
 * Drives a MainWindow for the tests, with a scripted desktop answering its dialogs. The
 * constructor sets the environment variables that name the program's files, so they are in place
 * before Open() builds a window. Ticking, pressing Start and waiting use that window unchecked, so
 * Open() must come first. Unwritable is independent of the window: it blocks writing to a path for
 * the length of a scope and then puts the old mode back.
 */
#include "window_fixture.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCheckBox>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QtTest>

#include "qt/search_thread.h"

namespace palvenor::qt::test {

WindowFixture::WindowFixture() {
    qputenv("PALVENOR_SETTINGS_FILE", SettingsPath().toUtf8());
    qputenv("PALVENOR_PAGE_FILE", PagePath().toUtf8());
    qputenv("PALVENOR_LOCK_FILE", FilePath(QStringLiteral("lock")).toUtf8());
    qputenv("PALVENOR_STATE_FILE", FilePath(QStringLiteral("state.ini")).toUtf8());
    qputenv("PALVENOR_JOURNAL_DIR", FilePath(QStringLiteral("journal")).toUtf8());
}

WindowFixture::~WindowFixture() {
    // The window goes before the variables, so a worker that is still finishing keeps seeing the
    // test's paths.
    window_.reset();  // joins a worker still running
    qunsetenv("PALVENOR_SETTINGS_FILE");
    qunsetenv("PALVENOR_PAGE_FILE");
    qunsetenv("PALVENOR_LOCK_FILE");
    qunsetenv("PALVENOR_STATE_FILE");
    qunsetenv("PALVENOR_JOURNAL_DIR");
}

QString WindowFixture::FilePath(const QString& name) const {
    return dir_.filePath(name);
}

void WindowFixture::WriteSettings(const QByteArray& content) const {
    QFile file(SettingsPath());
    // On failure this returns from the helper only; the calling test runs on, already marked as
    // failed.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray WindowFixture::ReadSettings() const {
    QFile file(SettingsPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

MainWindow& WindowFixture::Open() {
    window_ = std::make_unique<MainWindow>(desktop_);
    window_->show();
    if (!QTest::qWaitForWindowExposed(window_.get())) {
        qWarning("window not exposed");
    }
    // The settings come from the event queue, after the window is shown.
    QCoreApplication::processEvents();
    return *window_;
}

QString WindowFixture::TickPattern() const {
    QString pattern;
    for (int i = 0; i < window_->area_list->count(); ++i) {
        pattern += window_->area_list->item(i)->checkState() == Qt::Checked ? u'1' : u'0';
    }
    return pattern;
}

// As the user does it from the keyboard: Space on the current item.
void WindowFixture::Tick(const std::vector<int>& indexes) {
    for (int index : indexes) {
        window_->area_list->setCurrentRow(index);
        // Space toggles, so an area that is already ticked gets cleared.
        QTest::keyClick(window_->area_list, Qt::Key_Space);
    }
}

void WindowFixture::PressStart(const QString& path) {
    // Queued before the click, because the save dialog is asked for while click() is still
    // running.
    desktop_.save_paths.push_back(QFile::encodeName(path).toStdString());
    window_->start_button->click();
}

bool WindowFixture::WaitIdle(int timeout_ms) {
    const QDeadlineTimer deadline(timeout_ms);
    for (;;) {
        // Tested before the deadline, so a timeout of 0 still gives one honest look.
        if (window_->start_button->isEnabled() && !window_->cancel_button->isEnabled() &&
            !window_->Model().Running() && !window_->WorkerAlive()) {
            return true;
        }
        if (deadline.hasExpired()) {
            return false;
        }
        QTest::qWait(10);
    }
}

Unwritable::Unwritable(const QString& path) : path_(path.toStdString()) {
    struct stat info {};
    if (stat(path_.c_str(), &info) != 0) {
        return;
    }
    // Keeps the permission and special bits for the destructor: a folder at 0755 goes to 0555 and
    // back.
    mode_ = info.st_mode & 07777;
    chmod(path_.c_str(), S_ISDIR(info.st_mode) ? 0555 : 0444);
    if (geteuid() != 0) {
        holds_ = true;
        return;
    }
    // Root is not bound by permission bits, so only the immutable flag can stop it, and not every
    // file system supports that.
    immutable_ = SetImmutable(true);
    holds_ = immutable_;
}

Unwritable::~Unwritable() {
    // The flag has to go first, since chmod fails on an immutable file.
    if (immutable_) {
        SetImmutable(false);
    }
    chmod(path_.c_str(), mode_);
}

bool Unwritable::SetImmutable(bool on) const {
    const int fd = open(path_.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    int flags = 0;
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        // Changes one bit of the flags just read, leaving the others as they were.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
    return done;
}

}  // namespace palvenor::qt::test
