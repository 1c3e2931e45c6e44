// The window's side of a run: the controls the run model drives, the worker
// thread it starts, and the worker's calls passed on to the model.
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

namespace palvenor::app {

ui::WindowHandle TFrmMain::Handle() {
    return static_cast<QWidget*>(this);
}

void TFrmMain::SetSelectionEnabled(bool enabled) {
    chkArea->setEnabled(enabled);
    lstArea->setEnabled(enabled);
}

void TFrmMain::SetStartEnabled(bool enabled) {
    btnAction->setEnabled(enabled);
}

void TFrmMain::SetCancelEnabled(bool enabled) {
    btnCancel->setEnabled(enabled);
}

void TFrmMain::SetStatus(const std::string& text) {
    SetLabel(lblStatus, QString::fromStdString(text));
}

void TFrmMain::SetStatus2(const std::string& text) {
    SetLabel(lblStatus2, QString::fromStdString(text));
}

// Only the text colour goes back, to the one a default palette gives; the label's other palette
// roles stay as they are.
void TFrmMain::ResetStatusColour() {
    QPalette palette = lblStatus->palette();
    palette.setColor(QPalette::WindowText, QPalette().color(QPalette::WindowText));
    lblStatus->setPalette(palette);
}

// The count starts again from 0. A maximum of 0 makes both ends equal, which QProgressBar shows as
// a busy indicator.
void TFrmMain::SetProgressRange(int maximum) {
    prgBar->setValue(0);
    prgBar->setMinimum(0);
    prgBar->setMaximum(maximum);
}

void TFrmMain::SetProgressPosition(int position) {
    prgBar->setValue(position);
}

void TFrmMain::SetProgressVisible(bool visible) {
    prgBar->setVisible(visible);
}

void TFrmMain::RepaintNow() {
    repaint();
}

void TFrmMain::EndEventLoop() {
    emit EndProgram();
}

// The path's bytes are decoded as a file name in the platform's encoding, whereas the status texts
// are read as UTF-8.
QString TFrmMain::OutputPath() const {
    return QFile::decodeName(QByteArray::fromStdString(FModel.OutputPath()));
}

void TFrmMain::StartWorker(RunConfig config) {
    auto* worker = new TMyThread(this, FModel, std::move(config));
    FLastWorker = worker;
    worker->start();
}

void TFrmMain::RequestStop() {
    if (FLastWorker) {
        FLastWorker->requestInterruption();
    }
}

void TFrmMain::JoinWorker() {
    // Comes first, so that an outcome handed over while the loop below serves events is already
    // ignored.
    FModel.Shutdown();
    if (FLastWorker.isNull()) {
        return;
    }
    FLastWorker->requestInterruption();
    // Its calls need this thread; serve them until it has finished.
    while (FLastWorker && !FLastWorker->wait(QDeadlineTimer(20))) {
        // A worker blocked in OnWindow goes on only once its queued call has run here, so an
        // unbounded wait would deadlock. Serving events can also delete the worker, which the
        // loop's null test catches.
        QCoreApplication::processEvents();
    }
    delete FLastWorker.data();
}

}  // namespace palvenor::app
