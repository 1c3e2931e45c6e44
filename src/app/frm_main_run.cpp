// Run control: Start, Cancel, a close request during a run, and the end of a
// run with its dialogs.
#include <QCheckBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

#include "app/frm_main.h"
#include "app/my_thread.h"
#include "app/qt_text.h"
#include "app/run_config.h"
#include "core/messages.h"
#include "core/output_name.h"
#include "core/paths.h"

namespace palvenor::app {
namespace {

// A message line with its count filled in.
QString CountLine(const char* format, int count) {
    return QString::asprintf(format, count);
}

// A path as the file functions of the engine take it.
std::string LocalPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

}  // namespace

MsgAnswer TFrmMain::Ask(const QString& text, const char* caption, MsgAnswer default_button) {
    return FDesktop.ShowMessage(
        this, {text, Text(caption), MsgButtons::YesNo, MsgIcon::Question, default_button});
}

void TFrmMain::ShowError(const QString& text) {
    FDesktop.ShowMessage(this, {text, Text(msg::kErrorCaption), MsgButtons::Ok,
                                MsgIcon::Information, MsgAnswer::Ok});
}

void TFrmMain::btnActionClick() {
    if (TickedAreas().empty()) {
        ShowError(Text(msg::kNoAreaSelected));
        return;
    }
    const SiteBaseChoice site = ChooseSiteBase();
    if (!site.error.empty()) {
        ShowError(QString::fromStdString(site.error));
        return;
    }
    if (!PrepareOutputPath()) {
        return;
    }
    RunStatus = kRunNormal;
    EnterRunningState();
    if (FWorker.isNull()) {
        StartWorker(QString::fromStdString(site.site_base));
    }
}

// Asks for the CSV file and clears the way for it; false when no run may start.
bool TFrmMain::PrepareOutputPath() {
    FOutputPath = Text(msg::kDefaultOutputName);
    const std::optional<QString> chosen = FDesktop.AskSavePath(
        this, {Text(msg::kSaveDialogTitle), Text(msg::kSaveDialogFilter), FOutputPath});
    if (!chosen) {
        return false;
    }
    FOutputPath =
        QFile::decodeName(QByteArray::fromStdString(WithCsvExtension(LocalPath(*chosen))));
    if (FileExists(LocalPath(FOutputPath)) && !QFile::remove(FOutputPath)) {
        ShowError(Text(msg::kFileInUse));
        return false;
    }
    return true;
}

void TFrmMain::EnterRunningState() {
    FDesktop.SetBusyCursor();
    SavedCursor = true;
    chkArea->setEnabled(false);
    lstArea->setEnabled(false);
    btnAction->setEnabled(false);
    btnCancel->setEnabled(true);
    prgBar->setValue(0);
    prgBar->show();
    SetStatus(lblStatus2, QString());
    QPalette palette = lblStatus->palette();
    palette.setColor(QPalette::WindowText, QPalette().color(QPalette::WindowText));
    lblStatus->setPalette(palette);
    SetStatus(lblStatus, Text(msg::kFetching));
    // The running state shows before the worker takes the first page.
    repaint();
}

void TFrmMain::StartWorker(const QString& site_base) {
    auto* worker = new TMyThread(
        this, MakeRunConfig(site_base.toStdString(), LocalPath(FOutputPath), TickedAreas()));
    FWorker = worker;
    FLastWorker = worker;
    worker->start();
}

void TFrmMain::btnCancelClick() {
    if (!FRunning) {
        // The hand-over, or a close confirmed after the worker stopped.
        FWorker = nullptr;
        if (RunStatus == kRunNormal && FFoundAny == 0) {
            RunStatus = kRunNothingFound;
        }
        FinishRun(RunStatus);
        return;
    }
    if (RunStatus == kRunNormal) {
        if (Ask(Text(msg::kCancelQuestion), msg::kCancelCaption, MsgAnswer::Yes) ==
            MsgAnswer::Yes) {
            RunStatus = kRunStopped;
            if (FWorker) {
                FWorker->requestInterruption();
            }
        }
        return;
    }
    if (FWorker) {
        FWorker->requestInterruption();
    }
    if (RunStatus == kRunCloseConfirmed) {
        RunStatus = kRunClosing;
    }
}

void TFrmMain::FormCloseQuery(bool& CanClose) {
    if (!btnCancel->isEnabled()) {
        SaveSettings();
        return;
    }
    if (Ask(Text(msg::kCloseQuestion), msg::kCloseCaption, MsgAnswer::Yes) == MsgAnswer::Yes) {
        RunStatus = RunStatus == kRunCloseConfirmed ? kRunClosing : kRunCloseConfirmed;
        btnCancelClick();
    }
    CanClose = false;
}

void TFrmMain::FinishRun(int outcome) {
    if (SavedCursor) {
        FDesktop.RestoreCursor();
        SavedCursor = false;
    }
    if (outcome == kRunCloseConfirmed || outcome == kRunClosing) {
        btnCancel->setEnabled(false);
        SaveSettings();
        FEnding = true;
        emit EndProgram();
        return;
    }
    ShowOutcome(outcome);
    EnterIdleState();
}

void TFrmMain::ShowOutcome(int outcome) {
    if (!FOutputOpened) {
        // Nothing was saved; the user must not take the run for a success.
        ShowError(Text(msg::kOutputNotOpened));
        return;
    }
    // The line about pages not fetched, under the message's first line.
    const QString pages_line =
        FFailedPages > 0 ? QLatin1Char('\n') + CountLine(msg::kFailedPagesFormat, FFailedPages)
                         : QString();
    if (FFailedWrites > 0 && outcome != kRunStopped) {
        // The file is incomplete: the run must not be reported as completed.
        ShowError(CountLine(msg::kFailedWritesFormat, FFailedWrites) + pages_line);
        return;
    }
    if (outcome == kRunNothingFound) {
        FDesktop.ShowMessage(
            this, {Text(msg::kNothingFound) + pages_line, Text(msg::kNothingFoundCaption),
                   MsgButtons::Ok, MsgIcon::Information, MsgAnswer::Ok});
        return;
    }
    if (outcome != kRunNormal) {
        return;
    }
    FDesktop.Beep();
    FDesktop.Alert(this);
    // The line about pages not fetched goes under the first line, before the question.
    QString question = Text(msg::kDoneQuestion);
    question.insert(question.indexOf(QLatin1Char('\n')), pages_line);
    if (Ask(question, msg::kDoneCaption, MsgAnswer::No) != MsgAnswer::Yes) {
        return;
    }
    if (FileExists(LocalPath(FOutputPath))) {
        FDesktop.OpenFile(FOutputPath);
    } else {
        ShowError(Text(msg::kFileNotFound));
    }
}

void TFrmMain::EnterIdleState() {
    if (FTaskbarReady) {
        FDesktop.SetTaskbarProgressState(TaskbarState::None);
    }
    SetStatus(lblStatus, QString());
    SetStatus(lblStatus2, QString());
    prgBar->setValue(0);
    prgBar->hide();
    chkArea->setEnabled(true);
    lstArea->setEnabled(true);
    btnAction->setEnabled(true);
    btnCancel->setEnabled(false);
}

TMyThread* TFrmMain::Worker() const {
    return FWorker.data();
}

void TFrmMain::JoinWorker() {
    FEnding = true;
    if (FLastWorker.isNull()) {
        return;
    }
    FLastWorker->requestInterruption();
    // Its callbacks need this thread; serve them until it has finished.
    while (FLastWorker && !FLastWorker->wait(QDeadlineTimer(20))) {
        QCoreApplication::processEvents();
    }
    delete FLastWorker.data();
}

}  // namespace palvenor::app
