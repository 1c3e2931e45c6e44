/*
 * Builds the window from fixed coordinates and connects its controls to the logic behind them.
 * Changes to the ticks go to areas_, while button clicks and the wish to close go to model_. The
 * controls must exist before BindHandlers connects them, and the saved settings are loaded once,
 * after the first show. The worker is joined before the window goes away.
 */
#include "qt/main_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRect>
#include <QStyledItemDelegate>

#include "core/config/areas.h"
#include "qt/qt_text.h"
#include "qt/window_font.h"
#include "ui/window_layout.h"
#include "ui/window_texts.h"

namespace palvenor::qt {
namespace {

using ui::kAreaRowHeight;
using ui::kLabelHeight;
using ui::kLabelRightEdge;

QRect Placed(const ui::DesignRect& rect) {
    return {rect.left, rect.top, rect.width, rect.height};
}

// Every row of the area list has the same fixed height, whatever the font.
class AreaRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Only the height is replaced; the width still follows the text.
        return {QStyledItemDelegate::sizeHint(option, index).width(), kAreaRowHeight};
    }
};

QString TwoIdeographicSpaces() {
    return QString(2, QChar(0x3000));
}

}  // namespace

// model_ gets references to this window before any control exists, so nothing may reach a control
// through them until BuildControls has run.
MainWindow::MainWindow(ui::Desktop& desktop, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      model_(*this, desktop, *this) {
    BuildControls();
    BindHandlers();
}

MainWindow::~MainWindow() {
    // Joined here while the members still exist, since they are destroyed right after this body.
    // RunMainWindow has usually joined already, so a second call must do no harm.
    JoinWorker();
}

void MainWindow::BuildControls() {
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(Text(msg::kAppTitle));
    // The controls are placed by absolute rectangles with no layout manager, so the window must
    // not change size.
    setFixedSize(ui::kClientWidth, ui::kClientHeight);
    setFont(WindowFont(ui::kWindowFontHeight));
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    select_all_box = new QCheckBox(Text(msg::kSelectAllCaption), this);
    select_all_box->setObjectName(QStringLiteral("select_all_box"));
    select_all_box->setGeometry(Placed(ui::kSelectAllRect));

    area_list = new QListWidget(this);
    area_list->setObjectName(QStringLiteral("area_list"));
    area_list->setGeometry(Placed(ui::kAreaListRect));
    area_list->setFont(WindowFont(ui::kListFontHeight));
    area_list->setUniformItemSizes(true);
    // setItemDelegate does not take ownership; the parent given here deletes the delegate.
    area_list->setItemDelegate(new AreaRowDelegate(area_list));
    // Keys such as Space then go to the list instead of starting an input method's composition.
    area_list->setAttribute(Qt::WA_InputMethodEnabled, false);
    for (const char* name : AreaNames) {
        // Giving the list as parent appends the item and makes the list its owner, so the rows
        // keep the order of AreaNames. Setting flags and check state emits itemChanged, which
        // reaches no handler yet because BindHandlers runs later.
        auto* item = new QListWidgetItem(Text(name), area_list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }

    start_button = new QPushButton(Text(msg::kStartCaption), this);
    start_button->setObjectName(QStringLiteral("start_button"));
    start_button->setGeometry(Placed(ui::kStartButtonRect));

    cancel_button = new QPushButton(Text(msg::kCancelButtonCaption), this);
    cancel_button->setObjectName(QStringLiteral("cancel_button"));
    cancel_button->setGeometry(Placed(ui::kCancelButtonRect));
    cancel_button->setEnabled(false);

    area_label = new QLabel(this);
    area_label->setObjectName(QStringLiteral("area_label"));
    // Only the top counts here: SetLabel below works out the left edge from the text and keeps y.
    area_label->move(kLabelRightEdge, ui::kAreaLabelTop);
    count_label = new QLabel(this);
    count_label->setObjectName(QStringLiteral("count_label"));
    count_label->move(kLabelRightEdge, ui::kCountLabelTop);
    for (QLabel* label : {area_label, count_label}) {
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        SetLabel(label, TwoIdeographicSpaces());
    }

    progress_bar = new QProgressBar(this);
    progress_bar->setObjectName(QStringLiteral("progress_bar"));
    progress_bar->setGeometry(Placed(ui::kProgressBarRect));
    progress_bar->setTextVisible(false);
    progress_bar->setValue(0);
    // Without focus the bar is passed over by the Tab key, although it ends the tab order.
    progress_bar->setFocusPolicy(Qt::NoFocus);
    progress_bar->hide();

    setTabOrder(select_all_box, area_list);
    setTabOrder(area_list, start_button);
    setTabOrder(start_button, cancel_button);
    setTabOrder(cancel_button, progress_bar);
}

void MainWindow::BindHandlers() {
    // toggled, not clicked: any change the user makes, by mouse or keyboard.
    // The area rules set the box and the ticks with the signals blocked, so
    // these run for the user's own changes only.
    connect(select_all_box, &QCheckBox::toggled, this, [this] { areas_.SelectAllChanged(); });
    connect(area_list, &QListWidget::itemChanged, this, [this] { areas_.AreaChanged(); });
    connect(start_button, &QPushButton::clicked, this, [this] { model_.StartClicked(); });
    connect(cancel_button, &QPushButton::clicked, this, [this] { model_.CancelClicked(); });
}

// The label grows to the left: its right edge stays where the layout put it.
void MainWindow::SetLabel(QLabel* label, const QString& text) {
    label->setText(text);
    // The width is measured in the label's own font: a text 40 pixels wide starts at
    // kLabelRightEdge - 40 and ends at the edge.
    const int width = label->fontMetrics().horizontalAdvance(text);
    label->setGeometry(kLabelRightEdge - width, label->y(), width, kLabelHeight);
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The window can be shown again, for example by a request to come to the front. Loading the
    // settings a second time would overwrite ticks the user has changed since.
    if (settings_posted_) {
        return;
    }
    // From the queue, so the ticks are set once the window is on screen.
    settings_posted_ = true;
    // Queued, so LoadSettings runs from the event loop after this handler has returned.
    QMetaObject::invokeMethod(this, &MainWindow::LoadSettings, Qt::QueuedConnection);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The model decides whether the window may close now; an ignored event leaves it open.
    if (model_.CloseRequested()) {
        event->accept();
    } else {
        event->ignore();
    }
}

}  // namespace palvenor::qt
