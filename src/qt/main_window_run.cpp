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

#include "qt/main_window.h"
#include "qt/search_thread.h"

namespace palvenor::qt {

ui::WindowHandle MainWindow::Handle() {
    return static_cast<QWidget*>(this);
}

void MainWindow::SetSelectionEnabled(bool enabled) {
    select_all_box->setEnabled(enabled);
    area_list->setEnabled(enabled);
}

void MainWindow::SetStartEnabled(bool enabled) {
    start_button->setEnabled(enabled);
}

void MainWindow::SetCancelEnabled(bool enabled) {
    cancel_button->setEnabled(enabled);
}

void MainWindow::SetStatus(const std::string& text) {
    SetLabel(count_label, QString::fromStdString(text));
}

void MainWindow::SetStatus2(const std::string& text) {
    SetLabel(area_label, QString::fromStdString(text));
}

// Takes the text colour afresh from the application's default palette and leaves the label's other
// colour roles as they are.
void MainWindow::ResetStatusColour() {
    QPalette palette = count_label->palette();
    palette.setColor(QPalette::WindowText, QPalette().color(QPalette::WindowText));
    count_label->setPalette(palette);
}

void MainWindow::SetProgressRange(int maximum) {
    // The position goes back to 0 before the range changes, so a value left by an earlier run
    // never lies outside the new one. With a maximum of 0 both ends are 0, which Qt draws as a
    // busy bar.
    progress_bar->setValue(0);
    progress_bar->setMinimum(0);
    progress_bar->setMaximum(maximum);
}

void MainWindow::SetProgressPosition(int position) {
    progress_bar->setValue(position);
}

void MainWindow::SetProgressVisible(bool visible) {
    progress_bar->setVisible(visible);
}

void MainWindow::RepaintNow() {
    // Unlike update(), this paints before returning, without waiting for the event loop.
    repaint();
}

void MainWindow::EndEventLoop() {
    emit EndProgram();
}

QString MainWindow::OutputPath() const {
    return QFile::decodeName(QByteArray::fromStdString(model_.OutputPath()));
}

void MainWindow::StartWorker(RunConfig config) {
    auto* worker = new SearchThread(this, model_, std::move(config));
    last_worker_ = worker;
    worker->start();
}

void MainWindow::RequestStop() {
    // Null before the first run and once the worker has deleted itself; there is then nothing to
    // stop.
    if (last_worker_) {
        last_worker_->requestInterruption();
    }
}

void MainWindow::JoinWorker() {
    model_.Shutdown();
    if (last_worker_.isNull()) {
        return;
    }
    last_worker_->requestInterruption();
    // Its calls need this thread; serve them until it has finished.
    while (last_worker_ && !last_worker_->wait(QDeadlineTimer(20))) {
        // A worker inside a blocking call waits for this thread, so one unlimited wait() would
        // deadlock. Short waits of 20 ms alternate with event handling instead. Handling events
        // may also delete the worker, hence the null test in the loop condition.
        QCoreApplication::processEvents();
    }
    // Does nothing when the worker is already gone, as the QPointer is then null.
    delete last_worker_.data();
}

}  // namespace palvenor::qt
