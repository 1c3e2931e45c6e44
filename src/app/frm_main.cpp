/*
 * Lays out the fixed-size main window and passes its events on to FModel, which handles the two
 * buttons and decides whether the window may close. Construction creates the controls first and
 * connects them second. The first show event queues the loading of the settings, so it runs from
 * the event loop and not inside the show. On destruction the worker is joined before anything else
 * is torn down.
 */
#include "app/frm_main.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStyledItemDelegate>

#include "app/qt_text.h"
#include "app/window_font.h"
#include "core/config/areas.h"
#include "ui/window_texts.h"

namespace palvenor::app {
namespace {

constexpr int kClientWidth = 327;
constexpr int kClientHeight = 235;
constexpr int kLabelRightEdge = 319;
constexpr int kLabelHeight = 12;
constexpr int kAreaRowHeight = 16;

// Every row of the area list has the same fixed height, whatever the font.
class AreaRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Only the height is replaced; the width still comes from the style and the row's text.
        return {QStyledItemDelegate::sizeHint(option, index).width(), kAreaRowHeight};
    }
};

QString TwoIdeographicSpaces() {
    return QString(2, QChar(0x3000));
}

}  // namespace

// FModel receives references to this window before the body has created a control, so its
// constructor must not touch any. CustomizeWindowHint drops the default title bar buttons, leaving
// those listed: minimize and close, but no maximize.
TFrmMain::TFrmMain(ui::Desktop& desktop, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      FModel(*this, desktop, *this) {
    // BindHandlers connects to the controls made here, so it has to come second. The unticked
    // states set during building therefore run no handler.
    BuildControls();
    BindHandlers();
}

TFrmMain::~TFrmMain() {
    // The body of a destructor runs before the members and child widgets are destroyed, so the
    // worker has ended while FModel and the controls still exist.
    JoinWorker();
}

void TFrmMain::BuildControls() {
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(Text(msg::kAppTitle));
    setFixedSize(kClientWidth, kClientHeight);
    setFont(WindowFont(12));
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    chkArea = new QCheckBox(Text(msg::kSelectAllCaption), this);
    chkArea->setObjectName(QStringLiteral("chkArea"));
    chkArea->setGeometry(11, 10, 130, 17);

    lstArea = new QListWidget(this);
    lstArea->setObjectName(QStringLiteral("lstArea"));
    lstArea->setGeometry(8, 30, 165, 197);
    lstArea->setFont(WindowFont(13));
    // Lets the view measure one row and use that size for the others, which holds because
    // AreaRowDelegate gives each row the same height.
    lstArea->setUniformItemSizes(true);
    // A view does not own its delegate; the list is passed as parent so that it frees it.
    lstArea->setItemDelegate(new AreaRowDelegate(lstArea));
    lstArea->setAttribute(Qt::WA_InputMethodEnabled, false);
    // Rows are added in the order of AreaNames, so a row's number is also its index in that array.
    for (const char* name : AreaNames) {
        auto* item = new QListWidgetItem(Text(name), lstArea);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // A row shows a check box only once it has a check state, so this is needed even though
        // the box starts empty.
        item->setCheckState(Qt::Unchecked);
    }

    btnAction = new QPushButton(Text(msg::kStartCaption), this);
    btnAction->setObjectName(QStringLiteral("btnAction"));
    btnAction->setGeometry(180, 30, 140, 32);

    btnCancel = new QPushButton(Text(msg::kCancelButtonCaption), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(180, 64, 140, 32);
    btnCancel->setEnabled(false);

    lblStatus2 = new QLabel(this);
    lblStatus2->setObjectName(QStringLiteral("lblStatus2"));
    // Only the y of this move lasts: SetLabel keeps y but works out x from the text's width, so
    // the move must come before it.
    lblStatus2->move(303, 185);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->move(303, 199);
    for (QLabel* label : {lblStatus2, lblStatus}) {
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        SetLabel(label, TwoIdeographicSpaces());
    }

    prgBar = new QProgressBar(this);
    prgBar->setObjectName(QStringLiteral("prgBar"));
    prgBar->setGeometry(178, 212, 143, 15);
    prgBar->setTextVisible(false);
    prgBar->setValue(0);
    prgBar->setFocusPolicy(Qt::NoFocus);
    // An explicit hide keeps the bar out of sight when the window is shown; otherwise it would
    // appear with the other children.
    prgBar->hide();

    // Each call places its second widget right after its first, so the pairs must be set in chain
    // order.
    setTabOrder(chkArea, lstArea);
    setTabOrder(lstArea, btnAction);
    setTabOrder(btnAction, btnCancel);
    setTabOrder(btnCancel, prgBar);
}

void TFrmMain::BindHandlers() {
    // toggled, not clicked: a change made from code runs the handler too,
    // which LoadSettings relies on.
    connect(chkArea, &QCheckBox::toggled, this, &TFrmMain::chkAreaClick);
    // Tick marks set from code are made with the list's signals blocked, so
    // this runs for the user's own ticks only.
    connect(lstArea, &QListWidget::itemChanged, this, &TFrmMain::lstAreaClickCheck);
    connect(btnAction, &QPushButton::clicked, this, [this] { FModel.btnActionClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { FModel.btnCancelClick(); });
}

// The label grows to the left: its right edge stays where the layout put it.
void TFrmMain::SetLabel(QLabel* label, const QString& text) {
    label->setText(text);
    const int width = label->fontMetrics().horizontalAdvance(text);
    // A text 24 pixels wide is placed at x = 319 - 24 = 295; an empty text gives a label of width
    // 0 at 319.
    label->setGeometry(kLabelRightEdge - width, label->y(), width, kLabelHeight);
}

void TFrmMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A window can get more than one show event, for instance when restored after being minimized.
    // Loading again would overwrite ticks the user has made since.
    if (FSettingsPosted) {
        return;
    }
    // From the queue, so the ticks are set once the window is on screen.
    FSettingsPosted = true;
    // With this window as the receiver, Qt drops the queued call if the window is destroyed before
    // it runs.
    QMetaObject::invokeMethod(this, &TFrmMain::WMLoadSettings, Qt::QueuedConnection);
}

void TFrmMain::WMLoadSettings() {
    LoadSettings();
}

void TFrmMain::closeEvent(QCloseEvent* event) {
    bool can_close = true;
    // The model gets the flag by reference and clears it to refuse; left untouched, it lets the
    // window close.
    FModel.FormCloseQuery(can_close);
    if (can_close) {
        event->accept();
    } else {
        event->ignore();
    }
}

}  // namespace palvenor::app
