/*
 * Carries out the program's requests to the desktop with Qt: message boxes, dialogs, opening a
 * file, the cursor and the taskbar. The ToQt overloads turn request values into Qt's, and the
 * answers are mapped back before they are returned. Message boxes, dialogs and OpenFile wait in
 * nested event loops, so other handlers can run before such a call returns; that is how
 * DismissMessage can reach a box ShowMessage is still waiting on, through open_boxes_.
 */
#include "qt/desktop.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include "qt/shell_progress.h"
#include "qt/text_dialog.h"

namespace palvenor::qt {
namespace {

using ui::MsgAnswer;
using ui::MsgButtons;
using ui::MsgIcon;

// The cast is not checked at run time: the handle must really stand for a QWidget. Null stays null
// and means no parent.
QWidget* Widget(ui::WindowHandle handle) {
    return static_cast<QWidget*>(handle);
}

// The longest OpenFile waits for the opener to exit, in milliseconds.
constexpr int kOpenerWaitMs = 10000;

// Home when the user has no documents folder.
QString DocumentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(documents).exists() ? documents : QDir::homePath();
}

QString Utf8(const std::string& text) {
    return QString::fromStdString(text);
}

QMessageBox::Icon ToQt(MsgIcon icon) {
    // No default label, so a compiler can warn when an enumerator is added without a case;
    // Information shares the return below.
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
        case MsgAnswer::Cancel:
            return QMessageBox::Cancel;
        case MsgAnswer::Ok:
            break;
    }
    return QMessageBox::Ok;
}

QMessageBox::StandardButtons ToQt(MsgButtons buttons) {
    switch (buttons) {
        case MsgButtons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case MsgButtons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case MsgButtons::Ok:
            break;
    }
    return QMessageBox::Ok;
}

// Escape (or the close box) leaves a question unanswered: Cancel where
// there is one, else No.
MsgAnswer Unanswered(MsgButtons buttons) {
    switch (buttons) {
        case MsgButtons::YesNo:
            return MsgAnswer::No;
        case MsgButtons::YesNoCancel:
            return MsgAnswer::Cancel;
        case MsgButtons::Ok:
            break;
    }
    return MsgAnswer::Ok;
}

// Lists the request's types, gives a name typed without an extension the
// extension of the type picked, and leaves the overwrite question to the run
// model for the files it asks about itself.
class SaveDialog : public QFileDialog {
public:
    SaveDialog(QWidget* parent, const ui::SaveRequest& request)
        : QFileDialog(parent, Utf8(request.title)), request_(request) {
        // The filters keep the order of request.types, which lets PickedForm turn a filter's index
        // back into a form.
        QStringList lines;
        for (const FileForm type : request.types) {
            lines << Utf8(InfoOf(type).dialog_filter);
        }
        setNameFilters(lines);
        connect(this, &QFileDialog::filterSelected, this, [this] { UseType(PickedForm()); });
        selectNameFilter(Utf8(InfoOf(request.form).dialog_filter));
        // filterSelected reports the user's choices, so the suffix for the first type has to be
        // set here.
        UseType(request.form);
    }

    // The form of the type selected in the list.
    FileForm PickedForm() const {
        const qsizetype index = nameFilters().indexOf(selectedNameFilter());
        // A filter that is not found gives -1, and the form first asked for is used.
        return index >= 0 && index < qsizetype(request_.types.size()) ? request_.types[index]
                                                                      : request_.form;
    }

    void accept() override {
        const QStringList files = selectedFiles();
        // Set anew at each attempt and before the base call, which is where Qt asks about
        // overwriting: after a refusal the user may pick another name or type, for which the
        // answer can differ.
        setOption(DontConfirmOverwrite,
                  !files.isEmpty() &&
                      ui::ModelAsksAbout(
                          request_, {QFile::encodeName(files[0]).toStdString(), PickedForm()}));
        QFileDialog::accept();
    }

private:
    // mid(1) drops the first character, the dot: ".csv" becomes "csv".
    void UseType(FileForm form) { setDefaultSuffix(Utf8(InfoOf(form).extension).mid(1)); }

    ui::SaveRequest request_;
};

}  // namespace

MsgAnswer QtDesktop::ShowMessage(ui::WindowHandle parent, const ui::MessageRequest& request) {
    QMessageBox box(ToQt(request.icon), Utf8(request.caption), Utf8(request.text),
                    ToQt(request.buttons), Widget(parent));
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.setDefaultButton(ToQt(request.default_button));
    // Entered before exec, since DismissMessage can only be called for this box while exec runs.
    // Boxes opened meanwhile return first, so pop_back removes this one.
    open_boxes_.emplace_back(&box);
    const int chosen = box.exec();
    open_boxes_.pop_back();
    // Only Yes and No are told apart here. Ok, Cancel and a closed box go through Unanswered,
    // which gives the right answer for each set of buttons.
    switch (chosen) {
        case QMessageBox::Yes:
            return MsgAnswer::Yes;
        case QMessageBox::No:
            return MsgAnswer::No;
        default:
            break;
    }
    return Unanswered(request.buttons);
}

void QtDesktop::DismissMessage() {
    if (!open_boxes_.empty() && open_boxes_.back()) {
        QMessageBox* box = open_boxes_.back();
        // done ends the box's exec. A box with a No button is answered No, even if it has Cancel
        // as well; any other is answered Ok.
        box->done(box->standardButtons().testFlag(QMessageBox::No) ? QMessageBox::No
                                                                   : QMessageBox::Ok);
    }
}

std::optional<ui::SaveChoice> QtDesktop::AskSavePath(ui::WindowHandle parent,
                                                     const ui::SaveRequest& request) {
    SaveDialog dialog(Widget(parent), request);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDirectory(request.folder.empty() ? DocumentsFolder() : Utf8(request.folder));
    dialog.selectFile(Utf8(request.file_name));
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    // The path goes out in the file system's encoding, the same form accept passes to
    // ModelAsksAbout. The form comes from the type list, not from the extension typed.
    return ui::SaveChoice{QFile::encodeName(dialog.selectedFiles().constFirst()).toStdString(),
                          dialog.PickedForm()};
}

std::optional<std::string> QtDesktop::AskText(ui::WindowHandle parent,
                                              const ui::TextRequest& request) {
    TextDialog dialog(Widget(parent), request);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.Answer();
}

void QtDesktop::Beep() {
    QApplication::beep();
}

// 0: until the window is activated.
void QtDesktop::Alert(ui::WindowHandle window) {
    QApplication::alert(Widget(window), 0);
}

// The desktop's opener tells by its exit code whether a program took the
// file; Qt's own call reports success as soon as the opener has started. An
// opener still busy after a while has found something to run: it is left to
// go on by itself.
bool QtDesktop::OpenFile(const std::string& path) {
    const QString file = QFile::decodeName(QByteArray::fromStdString(path));
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    }
    // On the heap and owned by the application, because destroying a QProcess kills a program
    // still running, and the opener may outlast this call.
    auto* process = new QProcess(qApp);
    process->setProgram(opener);
    process->setArguments({file});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QEventLoop wait;
    // Three things end the wait: the opener exits, it fails (one that cannot start never sends
    // finished), or the time runs out.
    QObject::connect(process, &QProcess::finished, &wait, &QEventLoop::quit);
    QObject::connect(process, &QProcess::errorOccurred, &wait, &QEventLoop::quit);
    QTimer::singleShot(kOpenerWaitMs, &wait, &QEventLoop::quit);
    process->start();
    wait.exec();
    if (process->state() != QProcess::NotRunning) {
        // Still busy counts as success; the object now deletes itself when the opener ends.
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return true;
    }
    // This only queues the deletion, so the process can still be questioned below.
    process->deleteLater();
    return process->error() != QProcess::FailedToStart &&
           process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
}

void QtDesktop::SetBusyCursor() {
    // Qt keeps override cursors on a stack: each call needs one RestoreCursor to undo it.
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
}

void QtDesktop::RestoreCursor() {
    QGuiApplication::restoreOverrideCursor();
}

bool QtDesktop::TaskbarReady() {
    return LauncherBusReachable();
}

void QtDesktop::SetTaskbarProgressState(ui::TaskbarState state) {
    // Every state but None shows as an empty bar, 0 of 1, until SetTaskbarProgressValue sends real
    // numbers.
    SendLauncherUpdate(state == ui::TaskbarState::None ? LauncherProgressHidden()
                                                       : LauncherProgress(0, 1));
}

void QtDesktop::SetTaskbarProgressValue(std::int64_t done, std::int64_t total) {
    SendLauncherUpdate(LauncherProgress(done, total));
}

}  // namespace palvenor::qt
