// The window as it comes up, the select-all rules and the settings file.
#include <unistd.h>
#include <QCheckBox>
#include <QFontInfo>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRawFont>
#include <QtTest>
#include <cstdio>

#include "core/base/messages.h"
#include "core/config/areas.h"
#include "qt/qt_text.h"
#include "qt/window_font.h"
#include "ui/status_texts.h"
#include "ui/window_texts.h"
#include "window_fixture.h"

using namespace palvenor;
using namespace palvenor::qt;
using namespace palvenor::qt::test;
using namespace palvenor::ui;
using namespace palvenor::ui::test;

namespace {

// Opens the real window on a fixture and checks its layout, fonts, keys, tick rules and settings
// file. The tests act through clicks, keys and the model's OnEntryDone, then read the widgets, the
// fixture's tick pattern and the messages its desktop recorded. A tick pattern is a string of 53
// characters in list order, '1' for a ticked area; Repeat and WithCharAt build the expected ones.
// The window loads its settings from the event queue after it is shown, so checks on loaded values
// poll, and a changed settings path is set before the window opens.
QString Repeat(char c, int n) {
    return QString(n, QLatin1Char(c));
}

// Works on its own copy of the pattern, so calls can be nested and the caller's string stays as it
// was. The index counts from 0 and must lie inside the string: "000" with index 1 and '1' gives
// "010".
QString WithCharAt(QString pattern, int index, char c) {
    pattern[index] = QLatin1Char(c);
    return pattern;
}

// Catches what is written to stderr while it lives.
class StderrCapture {
public:
    // Redirects the descriptor and not just the C stream, so output that bypasses stdio is caught
    // too. The flush comes first so that text buffered earlier still goes to the old stderr.
    explicit StderrCapture(const QString& path) {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        std::FILE* file = std::fopen(path.toLocal8Bit().constData(), "w");
        dup2(fileno(file), STDERR_FILENO);
        // Closes only the stream's own descriptor; the copy made by dup2 keeps the file open as
        // stderr.
        std::fclose(file);
    }
    // Flushes before switching back, so buffered text still lands in the file. The file is
    // complete once the object is gone, and should be read after that.
    ~StderrCapture() {
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }

private:
    int saved_ = -1;
};

}  // namespace

// Qt Test calls the private slots as tests; one whose name ends in _data supplies the rows for the
// test it is named after.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test, so the substitutes are in place before a
    // window picks its font.
    void initTestCase() { InstallFontSubstitutes(); }

    void controlsAsLaidOut();
    void japaneseFontResolves();
    void labelsGrowToTheLeft();
    void everyStatusTextFits_data();
    void everyStatusTextFits();
    void acceleratorsPressTheButtons();
    void settingsLoad_data();
    void settingsLoad();
    void settingsLoadWaitsForTheQueue();
    void selectAllBoxSetsEveryItem();
    void itemTicksKeepTheBoxInStep();
    void idleCloseSavesAndKeepsTheRestOfTheFile();
    void overlongValueIsSavedAt53();
    void failedSaveDoesNotBlockClosing();
    void missingSettingsFolderWritesNothing();
};

void MainWindowTest::controlsAsLaidOut() {
    WindowFixture fx;
    MainWindow& w = fx.Open();
    QCOMPARE(w.windowTitle(), QStringLiteral("Palvenor"));
    QCOMPARE(w.size(), QSize(327, 235));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    QCOMPARE(w.minimumSize(), w.maximumSize());
    QVERIFY(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));

    const struct {
        const char* name;
        QRect geometry;
    } controls[] = {
        {"select_all_box", {11, 10, 130, 17}}, {"area_list", {8, 30, 165, 197}},
        {"start_button", {180, 30, 140, 32}},  {"cancel_button", {180, 64, 140, 32}},
        {"progress_bar", {178, 212, 143, 15}},
    };
    for (const auto& c : controls) {
        // The lookup goes by object name, so renaming a control in the window breaks this test
        // even if nothing moves.
        QWidget* control = w.findChild<QWidget*>(QLatin1String(c.name));
        QVERIFY2(control != nullptr, c.name);
        QCOMPARE(control->geometry(), c.geometry);
    }
    QCOMPARE(w.select_all_box->text(), Text(msg::kSelectAllCaption));
    QCOMPARE(w.start_button->text(), Text(msg::kStartCaption));
    QCOMPARE(w.cancel_button->text(), Text(msg::kCancelButtonCaption));
    QVERIFY(w.start_button->isEnabled());
    QVERIFY(!w.cancel_button->isEnabled());
    QVERIFY(!w.progress_bar->isVisible());
    QCOMPARE(w.count_label->text(), QString(2, QChar(0x3000)));
    QCOMPARE(w.area_label->text(), QString(2, QChar(0x3000)));

    QCOMPARE(w.font().pixelSize(), 12);
    QCOMPARE(w.area_list->font().pixelSize(), 13);
    QVERIFY(!w.area_list->testAttribute(Qt::WA_InputMethodEnabled));
    QCOMPARE(w.area_list->count(), kAreaCount);
    for (int i = 0; i < kAreaCount; ++i) {
        const QListWidgetItem* item = w.area_list->item(i);
        QCOMPARE(item->text(), Text(AreaNames[i]));
        QVERIFY(item->flags() & Qt::ItemIsUserCheckable);
        QCOMPARE(item->checkState(), Qt::Unchecked);
    }
    // Rows are 16 px high with no gap: the second one starts exactly 16 px below the first.
    QCOMPARE(w.area_list->visualItemRect(w.area_list->item(0)).height(), 16);
    QCOMPARE(w.area_list->visualItemRect(w.area_list->item(1)).top(),
             w.area_list->visualItemRect(w.area_list->item(0)).top() + 16);

    // Tab order: select-all box, list, Start, Cancel (enabled here to be
    // reached), and round again; the bar takes no focus.
    w.activateWindow();
    // Keyboard focus is given only in an active window, so the Tab walk has to wait for this.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.cancel_button->setEnabled(true);
    w.select_all_box->setFocus();
    for (QWidget* next :
         {static_cast<QWidget*>(w.area_list), static_cast<QWidget*>(w.start_button),
          static_cast<QWidget*>(w.cancel_button), static_cast<QWidget*>(w.select_all_box)}) {
        // The key goes to whatever has the focus now, so each step also relies on the one before
        // having landed correctly.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

void MainWindowTest::japaneseFontResolves() {
    WindowFixture fx;
    MainWindow& w = fx.Open();
    for (QWidget* widget : {static_cast<QWidget*>(&w), static_cast<QWidget*>(w.area_list)}) {
        QCOMPARE(widget->font().family(), WindowFontFamily());
        // font().family() is just the name asked for; QFontInfo tells which font was really found
        // for it.
        QCOMPARE(QFontInfo(widget->font()).family(), QStringLiteral("IPAPGothic"));
        const QRawFont raw = QRawFont::fromFont(widget->font());
        QVERIFY(raw.isValid());
        // Asks the font itself for the glyphs, so characters borrowed from a fallback font do not
        // count.
        for (QChar c : QString::fromUtf8("北海道取得開始")) {
            QVERIFY2(raw.supportsCharacter(c), qPrintable(QString(c)));
        }
    }
}

void MainWindowTest::labelsGrowToTheLeft() {
    WindowFixture fx;
    MainWindow& w = fx.Open();
    for (QLabel* label : {w.count_label, w.area_label}) {
        // QRect::right() is left + width - 1, hence the + 1 to get the edge at 319.
        QCOMPARE(label->geometry().right() + 1, 319);
        QCOMPARE(label->alignment() & Qt::AlignRight, Qt::AlignRight);
    }
    QCOMPARE(w.area_label->y(), 185);
    QCOMPARE(w.count_label->y(), 199);

    // Takes the area's index, the entries done and the total: 0, 3, 25 shows the first area's name
    // and "3/25".
    w.Model().OnEntryDone(0, 3, 25);
    const QRect shorter = w.count_label->geometry();
    QCOMPARE(w.count_label->text(), QString::fromUtf8("3/25 件 取得中"));
    QCOMPARE(w.area_label->text(), QString::fromUtf8("北海道"));
    w.Model().OnEntryDone(24, 123, 4567);
    const QRect longer = w.count_label->geometry();
    QCOMPARE(w.area_label->text(), QString::fromUtf8("愛知県名古屋市以外"));
    // The right edge stays and the left one moves, so a longer count grows away from the window's
    // border.
    QCOMPARE(longer.right(), shorter.right());
    QCOMPARE(longer.right() + 1, 319);
    QVERIFY(longer.left() < shorter.left());
    // The label is exactly as wide as its text, with no padding.
    QCOMPARE(longer.width(), w.count_label->fontMetrics().horizontalAdvance(w.count_label->text()));
    QCOMPARE(w.area_label->geometry().right() + 1, 319);
}

void MainWindowTest::everyStatusTextFits_data() {
    QTest::addColumn<int>("dpi");
    QTest::newRow("96 dpi") << 96;
    QTest::newRow("144 dpi") << 144;
}

// Every text the model can put on the status lines, with the largest
// counts, fits between the buttons' left edge and the lines' right edge in
// the window's font at the scale's size; the lines never reach under the
// area list. Measured, not assumed: a text too long is shortened, not the font.
void MainWindowTest::everyStatusTextFits() {
    QFETCH(int, dpi);
    WindowFixture fx;
    MainWindow& w = fx.Open();
    const auto scaled = [dpi](int design) { return design * dpi / 96; };
    // With the button at x = 180 this gives 319 - 180 = 139 px at 96 dpi. At 144 dpi it is 478 -
    // 270 = 208 px, as 478.5 is cut down by the integer division.
    const int room = scaled(319) - scaled(w.start_button->x());
    QFont font = w.count_label->font();
    // Only this copy of the font is scaled; the open window keeps its size.
    font.setPixelSize(scaled(font.pixelSize()));
    const QFontMetrics metrics(font);
    int widest = 0;
    QString widest_text;
    for (const std::string& text : ui::EveryStatusText()) {
        const int width = metrics.horizontalAdvance(Text(text.c_str()));
        QVERIFY2(
            width <= room,
            qPrintable(
                QStringLiteral("%1: %2 px of %3").arg(Text(text.c_str())).arg(width).arg(room)));
        if (width > widest) {
            widest = width;
            widest_text = Text(text.c_str());
        }
    }
    // Logged on success too, so a maintainer can see how much room is left before adding a longer
    // text.
    qInfo("%d dpi: widest %s, %d of %d px", dpi, qPrintable(widest_text), widest, room);
    // The other row only measures with the scaled font. The window has not been laid out for it,
    // so its label positions would prove nothing there.
    if (dpi != 96) {
        return;
    }
    // The window as the model drives it: the running lines stay clear of the list.
    for (int area = 0; area < kAreaCount; ++area) {
        // The largest count on both sides of the slash, tried with each area's name in turn.
        w.Model().OnEntryDone(area, ui::kLargestAreaCount, ui::kLargestAreaCount);
        QVERIFY(w.area_label->x() >= w.start_button->x());
        QVERIFY(w.count_label->x() >= w.start_button->x());
    }
}

void MainWindowTest::acceleratorsPressTheButtons() {
    WindowFixture fx;
    MainWindow& w = fx.Open();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QSignalSpy start(w.start_button, &QPushButton::clicked);
    // Sent to the window and not to the button, so the mnemonic has to find its button as it does
    // for a user.
    QTest::keyClick(w.windowHandle(), Qt::Key_R, Qt::AltModifier);
    // A mnemonic animates the press: the click follows a moment later.
    QTRY_COMPARE_WITH_TIMEOUT(start.count(), 1, 2000);
    // Nothing ticked: the press got as far as Start's first check.
    QVERIFY(fx.Desktop().Showed(msg::kNoAreaSelected));
    QCOMPARE(fx.Desktop().Messages().back().caption, std::string("Error"));
    QSignalSpy cancel(w.cancel_button, &QPushButton::clicked);
    // Cancel is disabled while idle, and a disabled button does not answer to its mnemonic.
    w.cancel_button->setEnabled(true);
    QTest::keyClick(w.windowHandle(), Qt::Key_C, Qt::AltModifier);
    QTRY_COMPARE_WITH_TIMEOUT(cancel.count(), 1, 2000);
}

void MainWindowTest::settingsLoad_data() {
    QTest::addColumn<QByteArray>("file");  // empty: no settings file
    QTest::addColumn<QString>("ticked");
    QTest::addColumn<bool>("boxTicked");
    // The row expected to be current: the first ticked area, or 0 when none is ticked. "third
    // only" gives 2 and "longer than 53" gives 40.
    QTest::addColumn<int>("highlighted");

    const QString none = Repeat('0', 53);
    const QString all = Repeat('1', 53);
    const auto area = [](const QString& v) { return "[Config]\r\nArea=" + v.toLatin1() + "\r\n"; };
    QTest::newRow("no file") << QByteArray() << none << false << 0;
    QTest::newRow("all 53") << area(all) << all << true << 0;
    QTest::newRow("third only") << area(WithCharAt(none, 2, '1')) << WithCharAt(none, 2, '1')
                                << false << 2;
    // A value that is too short leaves the areas it does not reach unticked.
    QTest::newRow("single 1") << area(QStringLiteral("1")) << WithCharAt(none, 0, '1') << false
                              << 0;
    // Nothing but '1' ticks an area: the '2', 'x' and space at 4, 5 and 6 load as unticked and do
    // not shift the areas after them.
    QTest::newRow("2, x and space")
        << area(WithCharAt(WithCharAt(WithCharAt(all, 4, '2'), 5, 'x'), 6, ' '))
        << WithCharAt(WithCharAt(WithCharAt(all, 4, '0'), 5, '0'), 6, '0') << false << 0;
    // 57 characters: the four ones past the end are dropped and neither tick nor highlight
    // anything.
    QTest::newRow("longer than 53")
        << area(WithCharAt(none, 40, '1') + "1111") << WithCharAt(none, 40, '1') << false << 40;
    QTest::newRow("empty value") << area(QString()) << none << false << 0;
    // An Area key in another section must not be picked up.
    QTest::newRow("no Config section")
        << QByteArray("[Other]\r\nArea=111\r\n") << none << false << 0;
    QTest::newRow("no Area key") << QByteArray("[Config]\r\nSiteBase=http://127.0.0.1\r\n") << none
                                 << false << 0;
}

void MainWindowTest::settingsLoad() {
    QFETCH(QByteArray, file);
    QFETCH(QString, ticked);
    QFETCH(bool, boxTicked);
    QFETCH(int, highlighted);
    WindowFixture fx;
    // Empty bytes stand for no file at all. The "empty value" row is different: it does write a
    // file, with nothing after "Area=".
    if (!file.isEmpty()) {
        fx.WriteSettings(file);
    }
    MainWindow& w = fx.Open();
    QTRY_COMPARE_WITH_TIMEOUT(w.area_list->currentRow(), highlighted, 2000);
    QCOMPARE(fx.TickPattern(), ticked);
    QCOMPARE(w.select_all_box->isChecked(), boxTicked);
    QCOMPARE(w.area_list->currentItem()->isSelected(), true);
    // Loading a full set also moves the focus into the list, as a click on the box does.
    if (boxTicked) {
        QTRY_VERIFY_WITH_TIMEOUT(w.area_list->hasFocus(), 2000);
    }
}

void MainWindowTest::settingsLoadWaitsForTheQueue() {
    WindowFixture fx;
    fx.WriteSettings("[Config]\nArea=" + QByteArray(53, '1') + "\n");
    // Built here and not through fx.Open(), so the test itself decides when the event queue is
    // first served.
    MainWindow w(fx.Desktop());
    w.show();
    // Shown, but the queue not yet served: nothing is ticked.
    QCOMPARE(w.area_list->item(0)->checkState(), Qt::Unchecked);
    // Polling runs the event loop, which is what lets the load happen.
    QTRY_VERIFY_WITH_TIMEOUT(w.select_all_box->isChecked(), 2000);
    // Shown again later: the settings are not loaded a second time.
    w.select_all_box->click();
    w.hide();
    w.show();
    // Gives a load queued by the second show() time to run. Without the wait the checks below
    // would pass even if one were still pending.
    QTest::qWait(50);
    QCOMPARE(w.area_list->item(0)->checkState(), Qt::Unchecked);
    QVERIFY(!w.select_all_box->isChecked());
}

void MainWindowTest::selectAllBoxSetsEveryItem() {
    WindowFixture fx;
    MainWindow& w = fx.Open();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Starts from one ticked area, so that setting all can be told from inverting all: inverting
    // would leave a '0' at 3.
    fx.Tick({3});
    QTest::mouseClick(w.select_all_box, Qt::LeftButton);
    QCOMPARE(fx.TickPattern(), Repeat('1', 53));
    QVERIFY(w.area_list->hasFocus());
    QTest::mouseClick(w.select_all_box, Qt::LeftButton);
    QCOMPARE(fx.TickPattern(), Repeat('0', 53));
}

void MainWindowTest::itemTicksKeepTheBoxInStep() {
    WindowFixture fx;
    MainWindow& w = fx.Open();
    w.select_all_box->click();
    QCOMPARE(fx.TickPattern(), Repeat('1', 53));

    // Unticking one item unticks the box and nothing else.
    w.area_list->setCurrentRow(10);
    // Space toggles the current row, so the tick changes the way a user changes it.
    QTest::keyClick(w.area_list, Qt::Key_Space);
    QVERIFY(!w.select_all_box->isChecked());
    // Unticking the box from here must not run its own click rule, which would clear all 53 areas.
    QCOMPARE(fx.TickPattern(), WithCharAt(Repeat('1', 53), 10, '0'));

    // Ticking the last unticked item ticks the box and nothing else.
    fx.Tick({10});
    QVERIFY(w.select_all_box->isChecked());
    QCOMPARE(fx.TickPattern(), Repeat('1', 53));

    // With the box unticked, a tick that leaves others unticked changes nothing more.
    w.select_all_box->click();
    fx.Tick({7});
    QVERIFY(!w.select_all_box->isChecked());
    QCOMPARE(fx.TickPattern(), WithCharAt(Repeat('0', 53), 7, '1'));
}

void MainWindowTest::idleCloseSavesAndKeepsTheRestOfTheFile() {
    WindowFixture fx;
    fx.WriteSettings(
        "; kept as it is\r\n[Other]\r\nKey=Value\r\n[Config]\r\nSiteBase=http://127.0.0.1:9\r\n"
        "Area=1\r\n");
    MainWindow& w = fx.Open();
    // The load has to be over before more areas are ticked; its one tick, area 0, is part of the
    // expected value.
    QTRY_COMPARE_WITH_TIMEOUT(w.area_list->item(0)->checkState(), Qt::Checked, 2000);
    fx.Tick({5, 52});
    QVERIFY(w.close());
    const QString settings = QString::fromLatin1(fx.ReadSettings());
    // The one-character value from the file comes back at full length, with 0 from the file and 5
    // and 52 from the test.
    const QString expected =
        WithCharAt(WithCharAt(WithCharAt(Repeat('0', 53), 0, '1'), 5, '1'), 52, '1');
    QVERIFY2(settings.contains(QStringLiteral("Area=") + expected), qPrintable(settings));
    // Saving replaces the Area value alone; the comment, the other section and the other key of
    // [Config] stay.
    for (const char* kept :
         {"; kept as it is", "[Other]", "Key=Value", "SiteBase=http://127.0.0.1:9"}) {
        QVERIFY2(settings.contains(QLatin1String(kept)), kept);
    }
}

void MainWindowTest::overlongValueIsSavedAt53() {
    WindowFixture fx;
    fx.WriteSettings("[Config]\nArea=" + QByteArray(60, '1') + "\n");
    MainWindow& w = fx.Open();
    QTRY_VERIFY_WITH_TIMEOUT(w.select_all_box->isChecked(), 2000);
    QVERIFY(w.close());
    const QByteArray settings = fx.ReadSettings();
    // The line end right after the 53rd character proves the length; either style of line end will
    // do.
    QVERIFY2(settings.contains("Area=" + QByteArray(53, '1') + "\r") ||
                 settings.contains("Area=" + QByteArray(53, '1') + "\n"),
             settings.constData());
    // Also rules out that the old value of 60 ones is left elsewhere in the file.
    QVERIFY(!settings.contains(QByteArray(54, '1')));
}

void MainWindowTest::failedSaveDoesNotBlockClosing() {
    WindowFixture fx;
    QTemporaryDir locked;
    qputenv("PALVENOR_SETTINGS_FILE", locked.filePath(QStringLiteral("kst.ini")).toUtf8());
    MainWindow& w = fx.Open();
    fx.Tick({1});
    // Kept in the fixture's folder, since the locked one would refuse the log as well.
    const QString log = fx.FilePath(QStringLiteral("stderr.txt"));
    {
        // The inner block ends before the log is read: by then the capture has flushed and given
        // stderr back.
        Unwritable guard(locked.path());
        // Where the folder still accepts writes, the failure cannot be provoked, so the test is
        // skipped and not failed.
        if (!guard.Holds()) {
            QSKIP("no way to make a folder refuse writes here");
        }
        StderrCapture capture(log);
        QVERIFY(w.close());
        w.SaveSettings();  // a second failure is not reported again
    }
    QVERIFY(!QFile::exists(locked.filePath(QStringLiteral("kst.ini"))));
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    // Two saves failed but the file name was written once, so the second failure stayed silent.
    QCOMPARE(written.count("kst.ini"), 1);
    // The failure goes to stderr alone; a message box would hold up the closing.
    QVERIFY(fx.Desktop().Messages().empty());
}

void MainWindowTest::missingSettingsFolderWritesNothing() {
    WindowFixture fx;
    // The parent folder "gone" does not exist. Saving must neither create it nor keep the window
    // from closing.
    const QString missing = fx.FilePath(QStringLiteral("gone/kst.ini"));
    qputenv("PALVENOR_SETTINGS_FILE", missing.toUtf8());
    MainWindow& w = fx.Open();
    fx.Tick({1});
    QVERIFY(w.close());
    QVERIFY(!QFileInfo::exists(fx.FilePath(QStringLiteral("gone"))));
    QVERIFY(fx.Desktop().Messages().empty());
}

// Widgets need a QApplication, which this main provides.
QTEST_MAIN(MainWindowTest)
#include "test_main_window.moc"
