// What the worker's callbacks show: the bar, the launcher button's progress
// and the two status lines; and the hand-over at the run's end.
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>

#include "app/frm_main.h"
#include "app/qt_text.h"
#include "core/messages.h"

namespace palvenor::app {

void TFrmMain::SyncInitProgress(int area_total) {
    prgBar->setValue(0);
    prgBar->setMinimum(0);
    prgBar->setMaximum(area_total);
}

// The bar counts areas begun: full while the last one is in work.
void TFrmMain::SyncStepArea() {
    prgBar->setValue(prgBar->value() + 1);
    if (FTaskbarReady) {
        FDesktop.SetTaskbarProgressValue(prgBar->value(), prgBar->maximum());
    }
}

void TFrmMain::SyncShowCount(int current_area, int hit_done, int hit_total) {
    const QListWidgetItem* item = lstArea->item(current_area);
    SetStatus(lblStatus2, item != nullptr ? item->text() : QString());
    SetStatus(lblStatus,
              QStringLiteral("%1/%2").arg(hit_done).arg(hit_total) + Text(msg::kCountSuffix));
}

void TFrmMain::SyncFinish() {
    // After a close confirmed between the worker's end and this call, the
    // program's end is already under way.
    if (FEnding) {
        return;
    }
    btnCancelClick();
}

}  // namespace palvenor::app
