// The program's life around the window: the event loop ends through
// FinishRun while a worker is still on its way out, and an exception that
// escapes a handler ends the loop with a message.
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <stdexcept>

#include "qt/app_main.h"
#include "qt/desktop.h"
#include "qt/qt_text.h"
#include "run_fixture.h"
#include "ui/window_texts.h"
#include "when_modal.h"

using namespace palvenor;
using namespace palvenor::qt;
using namespace palvenor::qt::test;
using namespace palvenor::ui;
using namespace palvenor::ui::test;

namespace {

// Runs the main window through RunMainWindow inside the test process and checks how its event loop
// ends. RunMainWindow blocks, so the three tests that call it arm their timers first; these click,
// close or throw from within the loop, and the checks follow once it has returned. Warnings logged
// meanwhile gather in this list, which init() empties before each test and which both run tests
// require to be empty at the end.
QStringList g_warnings;

// Debug and info are named one by one because QtInfoMsg has the highest value of the enum: a test
// such as type >= QtWarningMsg would let info messages in.
void CollectWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg) {
        g_warnings << message;
    }
}

// RunMainWindow keeps its window to itself, so it is looked up among the top-level widgets. Null
// before the window exists and again once it is destroyed, which
// closeDuringRunEndsOnceTheWorkerHandsOver relies on.
MainWindow* TheWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<MainWindow*>(widget)) {
            return window;
        }
    }
    return nullptr;
}

// Calls step every few milliseconds on the event loop until it returns true.
void Every10ms(QObject* owner, std::function<bool()> step) {
    auto* timer = new QTimer(owner);
    // The timer dies with its owner. What step captures by reference must outlive that owner, so
    // the tests declare owner after fx, and it is destroyed first.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, step] {
        if (step()) {
            timer->stop();
        }
    });
    timer->start(10);
}

// Ticks the first area and presses Start once the window is up.
void StartOnceShown(QObject* owner, RunFixture& fx) {
    Every10ms(owner, [&fx] {
        MainWindow* window = TheWindow();
        if (window == nullptr || !window->isVisible()) {
            return false;
        }
        window->area_list->item(0)->setCheckState(Qt::Checked);
        // Queued before the click, because click() runs the Start handler at once and the path has
        // to be there when it asks.
        fx.Desktop().save_paths.push_back(fx.FilePath(QStringLiteral("out.csv")).toStdString());
        window->start_button->click();
        return true;
    });
}

}  // namespace

class AppMainTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        qputenv("PALVENOR_DELAY_MS", "0");
        // Bounds the tests that hold a run: the worker leaves the unanswered download only when
        // this timeout gives up on it.
        qputenv("PALVENOR_STALL_TIMEOUT", "2");
        g_warnings.clear();
        qInstallMessageHandler(CollectWarnings);
    }
    void cleanup() { qInstallMessageHandler(nullptr); }

    void standardTextsAreJapanese();
    void closeDuringRunEndsOnceTheWorkerHandsOver();
    void exceptionFromAHandlerIsShown();
    void exceptionDuringRunStillJoinsTheWorker();
};

// The process runs under LANG=C.UTF-8 (see main): Qt's own words are
// Japanese all the same.
void AppMainTest::standardTextsAreJapanese() {
    QtDesktop desktop;
    QStringList box_buttons;
    WhenModal<QMessageBox>([&](QMessageBox* box) {
        for (QAbstractButton* button : box->buttons()) {
            box_buttons << button->text();
        }
        box->button(QMessageBox::No)->click();
    });
    desktop.ShowMessage(nullptr, {msg::kDoneQuestion, msg::kDoneCaption, MsgButtons::YesNo,
                                  MsgIcon::Question, MsgAnswer::No});
    // Sorted, since the order of buttons in a box depends on the platform's style.
    box_buttons.sort();
    QCOMPARE(box_buttons, (QStringList{QStringLiteral("いいえ(&N)"), QStringLiteral("はい(&Y)")}));

    QStringList dialog_buttons;
    WhenModal<QFileDialog>([&](QFileDialog* dialog) {
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QVERIFY(buttons != nullptr);
        for (QAbstractButton* button : buttons->buttons()) {
            dialog_buttons << button->text();
        }
        dialog->reject();
    });
    desktop.AskSavePath(
        nullptr,
        {msg::kSaveDialogTitle, {FileForm::kShiftJisCsv}, FileForm::kShiftJisCsv, "a.csv", "", {}});
    dialog_buttons.sort();
    QCOMPARE(dialog_buttons,
             (QStringList{QStringLiteral("キャンセル"), QStringLiteral("保存(&S)")}));
}

void AppMainTest::closeDuringRunEndsOnceTheWorkerHandsOver() {
    RunFixture fx;
    fx.HoldFirstDetailPage();
    fx.Desktop().answers.push_back({MsgAnswer::Yes, {}});
    QObject owner;
    StartOnceShown(&owner, fx);
    Every10ms(&owner, [&fx] {
        bool held = false;
        // A faulted request is the held detail page. Closing only after it has arrived puts the
        // worker inside the download when the window goes.
        for (const standin::RequestRecord& request : fx.Site().Requests()) {
            held = held || request.faulted;
        }
        if (held) {
            TheWindow()->close();
        }
        return held;
    });
    auto& app = *static_cast<PalvenorApplication*>(QCoreApplication::instance());
    QCOMPARE(RunMainWindow(app, fx.Desktop()), 0);
    // The window must be destroyed by the time RunMainWindow returns, not merely hidden.
    QVERIFY(TheWindow() == nullptr);
    // Just the close question: a dialog about the run's end would make it two.
    QCOMPARE(fx.Desktop().Messages().size(), size_t(1));
    QCOMPARE(fx.Desktop().Messages()[0].text, std::string(msg::kCloseQuestion));
    // The tick that StartOnceShown set on the first area has to reach the settings file.
    QVERIFY(RunFixture::ReadFile(fx.SettingsPath()).contains("Area=10000"));
    QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join('\n')));
}

// The loop ends while the worker sits in a download; leaving must wait for
// it, serving its last callbacks, and must not show its end-of-run dialogs.
void AppMainTest::exceptionDuringRunStillJoinsTheWorker() {
    RunFixture fx;
    fx.HoldFirstDetailPage();
    QObject owner;
    StartOnceShown(&owner, fx);
    Every10ms(&owner, [&fx] {
        for (const standin::RequestRecord& request : fx.Site().Requests()) {
            if (request.faulted) {
                throw std::runtime_error("during the run");
            }
        }
        return false;
    });
    auto& app = *static_cast<PalvenorApplication*>(QCoreApplication::instance());
    QCOMPARE(RunMainWindow(app, fx.Desktop()), 0);
    const std::vector<MessageRequest> shown = fx.Desktop().Messages();
    QCOMPARE(shown.size(), size_t(1));
    QCOMPARE(shown[0].text, std::string("during the run"));
    // The run had begun writing its quoted CSV before the exception ended the loop.
    QVERIFY(RunFixture::ReadFile(fx.FilePath(QStringLiteral("out.csv"))).startsWith('"'));
    QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join('\n')));
}

void AppMainTest::exceptionFromAHandlerIsShown() {
    RunFixture fx;
    // Armed before the loop exists, so it fires on the loop's first pass, with no run started.
    QTimer::singleShot(0, [] { throw std::runtime_error("kaputt"); });
    auto& app = *static_cast<PalvenorApplication*>(QCoreApplication::instance());
    QCOMPARE(RunMainWindow(app, fx.Desktop()), 0);
    const std::vector<MessageRequest> shown = fx.Desktop().Messages();
    QCOMPARE(shown.size(), size_t(1));
    QCOMPARE(shown[0].text, std::string("kaputt"));
    QCOMPARE(shown[0].caption, std::string("Palvenor"));
    QCOMPARE(shown[0].buttons, MsgButtons::Ok);
}

// Written out instead of QTEST_MAIN because the tests cast the application instance to
// PalvenorApplication. The environment comes first, as Qt reads the locale from it; LC_ALL would
// override LANG, and LANGUAGE could choose another translation.
int main(int argc, char** argv) {
    qputenv("LANG", "C.UTF-8");
    qunsetenv("LC_ALL");
    qunsetenv("LANGUAGE");
    PalvenorApplication app(argc, argv);
    AppMainTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_app_main.moc"
