/*
 * Carries out the window's desktop requests with Qt's message box, file dialog, alert and cursor
 * calls. The two ToQt overloads turn a request's icon and default button into Qt's values, and
 * ShowMessage turns the pressed button back into a MsgAnswer. Both dialogs block their caller in
 * exec until the user is done. Launcher progress takes another path: each call builds one update
 * and hands it to SendLauncherUpdate.
 */
#include "app/desktop_qt.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

#include "app/launcher_entry.h"

namespace palvenor::app {
namespace {

// Information leaves the switch for the shared return, so a value outside the enum also gets that
// icon.
QMessageBox::Icon ToQt(MsgIcon icon) {
    switch (icon) {
        case MsgIcon::Question:
            return QMessageBox::Question;
        case MsgIcon::Critical:
            return QMessageBox::Critical;
        case MsgIcon::Information:
            break;
    }
    return QMessageBox::Information;
}

QMessageBox::StandardButton ToQt(MsgAnswer answer) {
    switch (answer) {
        case MsgAnswer::Yes:
            return QMessageBox::Yes;
        case MsgAnswer::No:
            return QMessageBox::No;
        case MsgAnswer::Ok:
            break;
    }
    return QMessageBox::Ok;
}

}  // namespace

MsgAnswer QtDesktop::ShowMessage(QWidget* parent, const MessageRequest& request) {
    const QMessageBox::StandardButtons buttons =
        request.buttons == MsgButtons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok;
    QMessageBox box(ToQt(request.icon), request.caption, request.text, buttons, parent);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // The request has to name a button the box has: Ok matches nothing in a Yes/No box, and the
    // choice of default is then left to Qt.
    box.setDefaultButton(ToQt(request.default_button));
    switch (box.exec()) {
        case QMessageBox::Yes:
            return MsgAnswer::Yes;
        case QMessageBox::No:
            return MsgAnswer::No;
        default:
            break;
    }
    // Escape (or the close box) leaves a question unanswered: that is No.
    return request.buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Ok;
}

std::optional<QString> QtDesktop::AskSavePath(QWidget* parent, const SaveRequest& request) {
    QFileDialog dialog(parent, request.title, QString(), request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile accepts a name that does not exist yet, as a new result file needs.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectFile(request.file_name);
    dialog.setSizeGripEnabled(true);
    // The emptiness check protects constFirst below, which must not be called on an empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst();
}

void QtDesktop::Beep() {
    QApplication::beep();
}

// 0: until the window is activated.
void QtDesktop::Alert(QWidget* window) {
    QApplication::alert(window, 0);
}

void QtDesktop::OpenFile(const QString& path) {
    // fromLocalFile keeps characters such as # and ? in the path; parsed as a URL, they would
    // start a fragment or a query.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void QtDesktop::SetBusyCursor() {
    // Qt stacks override cursors, so each call needs its own RestoreCursor before the normal
    // cursor returns.
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
}

void QtDesktop::RestoreCursor() {
    QGuiApplication::restoreOverrideCursor();
}

bool QtDesktop::TaskbarReady() {
    return LauncherBusReachable();
}

void QtDesktop::SetTaskbarProgressState(TaskbarState state) {
    // Normal sends 0 of 1, an empty bar, so setting it in mid-run drops the shown progress to zero
    // until the next value arrives.
    SendLauncherUpdate(state == TaskbarState::None ? LauncherProgressHidden()
                                                   : LauncherProgress(0, 1));
}

void QtDesktop::SetTaskbarProgressValue(qint64 done, qint64 total) {
    SendLauncherUpdate(LauncherProgress(done, total));
}

}  // namespace palvenor::app
