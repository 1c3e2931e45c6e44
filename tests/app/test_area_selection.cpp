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

#include "app/qt_text.h"
#include "app/window_font.h"
#include "core/base/messages.h"
#include "core/config/areas.h"
#include "ui/status_texts.h"
#include "ui/window_texts.h"
#include "window_fixture.h"

using namespace palvenor;
using namespace palvenor::app;
using namespace palvenor::app::test;
using namespace palvenor::ui;
using namespace palvenor::ui::test;

namespace {

QString Repeat(char c, int n) {
    return QString(n, QLatin1Char(c));
}

// The pattern is taken by value, so calls can be nested to change several places without touching
// the caller's string.
QString WithCharAt(QString pattern, int index, char c) {
    pattern[index] = QLatin1Char(c);
    return pattern;
}

// Catches what is written to stderr while it lives.
class StderrCapture {
public:
    // Points descriptor 2 at the file and keeps a duplicate of the old one for the destructor. The
    // flush comes first so that text already buffered goes to the old stderr and not into the
    // file.
    explicit StderrCapture(const QString& path) {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        std::FILE* file = std::fopen(path.toLocal8Bit().constData(), "w");
        dup2(fileno(file), STDERR_FILENO);
        // Closes just the descriptor fopen made; descriptor 2 is a separate duplicate and keeps
        // the file open.
        std::fclose(file);
    }
    ~StderrCapture() {
        // Text still buffered has to reach the file before descriptor 2 is switched back.
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }

private:
    int saved_ = -1;
};

}  // namespace

class AreaSelectionTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test, so the substitutes are in place before any
    // test opens a window.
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

void AreaSelectionTest::controlsAsLaidOut() {
    WindowFixture fx;
    TFrmMain& w = fx.Open();
    QCOMPARE(w.windowTitle(), QStringLiteral("Palvenor"));
    QCOMPARE(w.size(), QSize(327, 235));
    // Equal minimum and maximum sizes are what make the window impossible to resize.
    QCOMPARE(w.minimumSize(), w.maximumSize());
    QVERIFY(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));

    const struct {
        const char* name;
        QRect geometry;
    } controls[] = {
        {"chkArea", {11, 10, 130, 17}},    {"lstArea", {8, 30, 165, 197}},
        {"btnAction", {180, 30, 140, 32}}, {"btnCancel", {180, 64, 140, 32}},
        {"prgBar", {178, 212, 143, 15}},
    };
    for (const auto& c : controls) {
        QWidget* control = w.findChild<QWidget*>(QLatin1String(c.name));
        QVERIFY2(control != nullptr, c.name);
        QCOMPARE(control->geometry(), c.geometry);
    }
    QCOMPARE(w.chkArea->text(), Text(msg::kSelectAllCaption));
    QCOMPARE(w.btnAction->text(), Text(msg::kStartCaption));
    QCOMPARE(w.btnCancel->text(), Text(msg::kCancelButtonCaption));
    QVERIFY(w.btnAction->isEnabled());
    QVERIFY(!w.btnCancel->isEnabled());
    QVERIFY(!w.prgBar->isVisible());
    // Two ideographic spaces (U+3000) are the idle text of both status lines; VerifyIdle in the
    // run fixture expects the same when no run has begun.
    QCOMPARE(w.lblStatus->text(), QString(2, QChar(0x3000)));
    QCOMPARE(w.lblStatus2->text(), QString(2, QChar(0x3000)));

    QCOMPARE(w.font().pixelSize(), 12);
    QCOMPARE(w.lstArea->font().pixelSize(), 13);
    QVERIFY(!w.lstArea->testAttribute(Qt::WA_InputMethodEnabled));
    QCOMPARE(w.lstArea->count(), kAreaCount);
    for (int i = 0; i < kAreaCount; ++i) {
        const QListWidgetItem* item = w.lstArea->item(i);
        QCOMPARE(item->text(), Text(AreaNames[i]));
        QVERIFY(item->flags() & Qt::ItemIsUserCheckable);
        QCOMPARE(item->checkState(), Qt::Unchecked);
    }
    // A row height of 16 together with a second row starting 16 lower shows that the rows follow
    // each other without a gap.
    QCOMPARE(w.lstArea->visualItemRect(w.lstArea->item(0)).height(), 16);
    QCOMPARE(w.lstArea->visualItemRect(w.lstArea->item(1)).top(),
             w.lstArea->visualItemRect(w.lstArea->item(0)).top() + 16);

    // Tab order: select-all box, list, Start, Cancel (enabled here to be
    // reached), and round again; the bar takes no focus.
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.btnCancel->setEnabled(true);
    w.chkArea->setFocus();
    for (QWidget* next : {static_cast<QWidget*>(w.lstArea), static_cast<QWidget*>(w.btnAction),
                          static_cast<QWidget*>(w.btnCancel), static_cast<QWidget*>(w.chkArea)}) {
        // The key goes to whichever widget has the focus at that moment, so each step starts where
        // the last one ended.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

void AreaSelectionTest::japaneseFontResolves() {
    WindowFixture fx;
    TFrmMain& w = fx.Open();
    for (QWidget* widget : {static_cast<QWidget*>(&w), static_cast<QWidget*>(w.lstArea)}) {
        // Three different questions: font() gives the family that was asked for, QFontInfo the one
        // the system matched to it, and QRawFont below tells whether that very face has the
        // glyphs. Painted text alone would not show this, since Qt can borrow missing glyphs from
        // another font.
        QCOMPARE(widget->font().family(), WindowFontFamily());
        QCOMPARE(QFontInfo(widget->font()).family(), QStringLiteral("IPAPGothic"));
        const QRawFont raw = QRawFont::fromFont(widget->font());
        QVERIFY(raw.isValid());
        for (QChar c : QString::fromUtf8("北海道取得開始")) {
            QVERIFY2(raw.supportsCharacter(c), qPrintable(QString(c)));
        }
    }
}

void AreaSelectionTest::labelsGrowToTheLeft() {
    WindowFixture fx;
    TFrmMain& w = fx.Open();
    for (QLabel* label : {w.lblStatus, w.lblStatus2}) {
        QCOMPARE(label->geometry().right() + 1, 319);
        QCOMPARE(label->alignment() & Qt::AlignRight, Qt::AlignRight);
    }
    QCOMPARE(w.lblStatus2->y(), 185);
    QCOMPARE(w.lblStatus->y(), 199);

    // Area 0 with 3 of 25 puts "3/25 件 取得中" on lblStatus and the area's name on lblStatus2. The
    // second call uses a longer name and longer counts, so the two rectangles can be compared: the
    // right edge must stay put while the left one moves.
    w.Model().SyncShowCount(0, 3, 25);
    const QRect shorter = w.lblStatus->geometry();
    QCOMPARE(w.lblStatus->text(), QString::fromUtf8("3/25 件 取得中"));
    QCOMPARE(w.lblStatus2->text(), QString::fromUtf8("北海道"));
    w.Model().SyncShowCount(24, 123, 4567);
    const QRect longer = w.lblStatus->geometry();
    QCOMPARE(w.lblStatus2->text(), QString::fromUtf8("愛知県名古屋市以外"));
    QCOMPARE(longer.right(), shorter.right());
    QCOMPARE(longer.right() + 1, 319);
    QVERIFY(longer.left() < shorter.left());
    // The width must be exactly that of the text, so a label that merely kept a generous fixed
    // width would not pass.
    QCOMPARE(longer.width(), w.lblStatus->fontMetrics().horizontalAdvance(w.lblStatus->text()));
    QCOMPARE(w.lblStatus2->geometry().right() + 1, 319);
}

void AreaSelectionTest::everyStatusTextFits_data() {
    QTest::addColumn<int>("dpi");
    QTest::newRow("96 dpi") << 96;
    QTest::newRow("144 dpi") << 144;
}

// Every text the model can put on the status lines, with the largest
// counts, fits between the buttons' left edge and the lines' right edge in
// the window's font at the scale's size; the lines never reach under the
// area list. Measured, not assumed: a text too long is shortened, not the font.
void AreaSelectionTest::everyStatusTextFits() {
    QFETCH(int, dpi);
    WindowFixture fx;
    TFrmMain& w = fx.Open();
    // Integer scaling that drops fractions. At 144 dpi the right edge 319 becomes 478 (from 478.5)
    // and the button's left edge 180 becomes 270, leaving 208 px of room; at 96 dpi the room is
    // 319 - 180 = 139 px.
    const auto scaled = [dpi](int design) { return design * dpi / 96; };
    const int room = scaled(319) - scaled(w.btnAction->x());
    QFont font = w.lblStatus->font();
    // Sets the size in pixels on a copy of the label's font, so the window itself is left as it
    // was and just the metrics below see the larger size.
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
        // The widest text is kept for the log line after the loop, which shows how much room is
        // left even when the test passes.
        if (width > widest) {
            widest = width;
            widest_text = Text(text.c_str());
        }
    }
    qInfo("%d dpi: widest %s, %d of %d px", dpi, qPrintable(widest_text), widest, room);
    // What follows does not depend on dpi, so it runs for the 96 dpi row alone.
    if (dpi != 96) {
        return;
    }
    // The window as the model drives it: the running lines stay clear of the list.
    for (int area = 0; area < kAreaCount; ++area) {
        // The largest count is used as both progress and total, which gives the longest running
        // text for each area.
        w.Model().SyncShowCount(area, ui::kLargestAreaCount, ui::kLargestAreaCount);
        QVERIFY(w.lblStatus2->x() >= w.btnAction->x());
        QVERIFY(w.lblStatus->x() >= w.btnAction->x());
    }
}

void AreaSelectionTest::acceleratorsPressTheButtons() {
    WindowFixture fx;
    TFrmMain& w = fx.Open();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QSignalSpy start(w.btnAction, &QPushButton::clicked);
    // Sent to the window and not to the button, so the key has to find its button through the
    // mnemonic, as a real Alt+R would.
    QTest::keyClick(w.windowHandle(), Qt::Key_R, Qt::AltModifier);
    // A mnemonic animates the press: the click follows a moment later.
    QTRY_COMPARE_WITH_TIMEOUT(start.count(), 1, 2000);
    // Nothing ticked: the press got as far as Start's first check.
    QVERIFY(fx.Desktop().Showed(msg::kNoAreaSelected));
    QCOMPARE(fx.Desktop().Messages().back().caption, std::string("Error"));
    QSignalSpy cancel(w.btnCancel, &QPushButton::clicked);
    // Cancel is disabled while no run is going on, and a disabled button does not react to its
    // mnemonic, so it is enabled by hand.
    w.btnCancel->setEnabled(true);
    QTest::keyClick(w.windowHandle(), Qt::Key_C, Qt::AltModifier);
    QTRY_COMPARE_WITH_TIMEOUT(cancel.count(), 1, 2000);
}

// Each row pairs a settings file with the ticks, the state of the select-all box and the
// highlighted row expected after loading. The highlighted row is the first ticked one, or row 0
// when nothing is ticked.
void AreaSelectionTest::settingsLoad_data() {
    QTest::addColumn<QByteArray>("file");  // empty: no settings file
    QTest::addColumn<QString>("ticked");
    QTest::addColumn<bool>("boxTicked");
    QTest::addColumn<int>("highlighted");

    const QString none = Repeat('0', 53);
    const QString all = Repeat('1', 53);
    const auto area = [](const QString& v) { return "[Config]\r\nArea=" + v.toLatin1() + "\r\n"; };
    QTest::newRow("no file") << QByteArray() << none << false << 0;
    QTest::newRow("all 53") << area(all) << all << true << 0;
    // Character positions are area indexes: a '1' at index 2 ticks the third item, which is then
    // highlighted as row 2.
    QTest::newRow("third only") << area(WithCharAt(none, 2, '1')) << WithCharAt(none, 2, '1')
                                << false << 2;
    // A value shorter than 53 leaves the areas it does not reach unticked.
    QTest::newRow("single 1") << area(QStringLiteral("1")) << WithCharAt(none, 0, '1') << false
                              << 0;
    // Just '1' counts as ticked. The value has '2', 'x' and a space at 4, 5 and 6, so those three
    // areas stay unticked and the box does too, while the other 50 are ticked.
    QTest::newRow("2, x and space")
        << area(WithCharAt(WithCharAt(WithCharAt(all, 4, '2'), 5, 'x'), 6, ' '))
        << WithCharAt(WithCharAt(WithCharAt(all, 4, '0'), 5, '0'), 6, '0') << false << 0;
    // The value has 57 characters. The four extra '1's must neither tick anything nor affect the
    // select-all box.
    QTest::newRow("longer than 53")
        << area(WithCharAt(none, 40, '1') + "1111") << WithCharAt(none, 40, '1') << false << 40;
    QTest::newRow("empty value") << area(QString()) << none << false << 0;
    // An Area key under another section must not be picked up.
    QTest::newRow("no Config section")
        << QByteArray("[Other]\r\nArea=111\r\n") << none << false << 0;
    QTest::newRow("no Area key") << QByteArray("[Config]\r\nSiteBase=http://127.0.0.1\r\n") << none
                                 << false << 0;
}

void AreaSelectionTest::settingsLoad() {
    QFETCH(QByteArray, file);
    QFETCH(QString, ticked);
    QFETCH(bool, boxTicked);
    QFETCH(int, highlighted);
    WindowFixture fx;
    if (!file.isEmpty()) {
        fx.WriteSettings(file);
    }
    TFrmMain& w = fx.Open();
    // Loading waits for the event loop, so the first check polls; the ones after it read the
    // window as it stands once the row is right.
    QTRY_COMPARE_WITH_TIMEOUT(w.lstArea->currentRow(), highlighted, 2000);
    QCOMPARE(fx.TickPattern(), ticked);
    QCOMPARE(w.chkArea->isChecked(), boxTicked);
    QCOMPARE(w.lstArea->currentItem()->isSelected(), true);
    // When the file ticks all areas, the focus is expected on the list and not on the box.
    if (boxTicked) {
        QTRY_VERIFY_WITH_TIMEOUT(w.lstArea->hasFocus(), 2000);
    }
}

void AreaSelectionTest::settingsLoadWaitsForTheQueue() {
    WindowFixture fx;
    fx.WriteSettings("[Config]\nArea=" + QByteArray(53, '1') + "\n");
    // The window is built here and not through the fixture's Open, so that its state between
    // show() and the first turn of the event loop can be seen.
    TFrmMain w(fx.Desktop());
    w.show();
    // Shown, but the queue not yet served: nothing is ticked.
    QCOMPARE(w.lstArea->item(0)->checkState(), Qt::Unchecked);
    QTRY_VERIFY_WITH_TIMEOUT(w.chkArea->isChecked(), 2000);
    // Shown again later: the settings are not loaded a second time.
    w.chkArea->click();
    w.hide();
    w.show();
    // Gives a queued second load time to run, if there were one, before the ticks are checked.
    QTest::qWait(50);
    QCOMPARE(w.lstArea->item(0)->checkState(), Qt::Unchecked);
    QVERIFY(!w.chkArea->isChecked());
}

void AreaSelectionTest::selectAllBoxSetsEveryItem() {
    WindowFixture fx;
    TFrmMain& w = fx.Open();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // One area is ticked first, so the click on the box starts from a mixed list.
    fx.Tick({3});
    QTest::mouseClick(w.chkArea, Qt::LeftButton);
    QCOMPARE(fx.TickPattern(), Repeat('1', 53));
    QVERIFY(w.lstArea->hasFocus());
    QTest::mouseClick(w.chkArea, Qt::LeftButton);
    QCOMPARE(fx.TickPattern(), Repeat('0', 53));
}

void AreaSelectionTest::itemTicksKeepTheBoxInStep() {
    WindowFixture fx;
    TFrmMain& w = fx.Open();
    w.chkArea->click();
    QCOMPARE(fx.TickPattern(), Repeat('1', 53));

    // Unticking one item unticks the box and nothing else.
    w.lstArea->setCurrentRow(10);
    QTest::keyClick(w.lstArea, Qt::Key_Space);
    QVERIFY(!w.chkArea->isChecked());
    QCOMPARE(fx.TickPattern(), WithCharAt(Repeat('1', 53), 10, '0'));

    // Ticking the last unticked item ticks the box and nothing else.
    fx.Tick({10});
    QVERIFY(w.chkArea->isChecked());
    QCOMPARE(fx.TickPattern(), Repeat('1', 53));

    // With the box unticked, a tick that leaves others unticked changes nothing more.
    w.chkArea->click();
    // This guards against the box and the items driving each other: ticking one item must not pass
    // through the box and change the rest.
    fx.Tick({7});
    QVERIFY(!w.chkArea->isChecked());
    QCOMPARE(fx.TickPattern(), WithCharAt(Repeat('0', 53), 7, '1'));
}

void AreaSelectionTest::idleCloseSavesAndKeepsTheRestOfTheFile() {
    WindowFixture fx;
    fx.WriteSettings(
        "; kept as it is\r\n[Other]\r\nKey=Value\r\n[Config]\r\nSiteBase=http://127.0.0.1:9\r\n"
        "Area=1\r\n");
    TFrmMain& w = fx.Open();
    // Waits for the load to finish, so that the ticks made next are added to the one from the
    // file: 0 from Area=1, then 5 and 52.
    QTRY_COMPARE_WITH_TIMEOUT(w.lstArea->item(0)->checkState(), Qt::Checked, 2000);
    fx.Tick({5, 52});
    QVERIFY(w.close());
    const QString settings = QString::fromLatin1(fx.ReadSettings());
    const QString expected =
        WithCharAt(WithCharAt(WithCharAt(Repeat('0', 53), 0, '1'), 5, '1'), 52, '1');
    QVERIFY2(settings.contains(QStringLiteral("Area=") + expected), qPrintable(settings));
    // Closing rewrites the Area value, but the comment, the foreign section and the other key of
    // [Config] must survive.
    for (const char* kept :
         {"; kept as it is", "[Other]", "Key=Value", "SiteBase=http://127.0.0.1:9"}) {
        QVERIFY2(settings.contains(QLatin1String(kept)), kept);
    }
}

void AreaSelectionTest::overlongValueIsSavedAt53() {
    WindowFixture fx;
    fx.WriteSettings("[Config]\nArea=" + QByteArray(60, '1') + "\n");
    TFrmMain& w = fx.Open();
    QTRY_VERIFY_WITH_TIMEOUT(w.chkArea->isChecked(), 2000);
    QVERIFY(w.close());
    const QByteArray settings = fx.ReadSettings();
    // A line end must follow the 53rd digit directly; CR and LF are both accepted, so the test
    // does not fix which line ending the save uses.
    QVERIFY2(settings.contains("Area=" + QByteArray(53, '1') + "\r") ||
                 settings.contains("Area=" + QByteArray(53, '1') + "\n"),
             settings.constData());
    QVERIFY(!settings.contains(QByteArray(54, '1')));
}

void AreaSelectionTest::failedSaveDoesNotBlockClosing() {
    WindowFixture fx;
    QTemporaryDir locked;
    // Set after the fixture is built and before the window opens. The folder is a separate one, so
    // the stderr log in the fixture's own folder can still be written.
    qputenv("PALVENOR_SETTINGS_FILE", locked.filePath(QStringLiteral("kst.ini")).toUtf8());
    TFrmMain& w = fx.Open();
    fx.Tick({1});
    const QString log = fx.FilePath(QStringLiteral("stderr.txt"));
    {
        // The inner scope matters: at its end the capture is undone first and the guard released
        // after it, before the log is read and the temporary folder is removed.
        Unwritable guard(locked.path());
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
    // Two saves failed but the file name appears once, so the failure was reported a single time,
    // on stderr and not in a message box.
    QCOMPARE(written.count("kst.ini"), 1);
    QVERIFY(fx.Desktop().Messages().empty());
}

void AreaSelectionTest::missingSettingsFolderWritesNothing() {
    WindowFixture fx;
    const QString missing = fx.FilePath(QStringLiteral("gone/kst.ini"));
    qputenv("PALVENOR_SETTINGS_FILE", missing.toUtf8());
    TFrmMain& w = fx.Open();
    // Makes a tick that is worth saving; closing must then neither create the missing folder nor
    // show a message.
    fx.Tick({1});
    QVERIFY(w.close());
    QVERIFY(!QFileInfo::exists(fx.FilePath(QStringLiteral("gone"))));
    QVERIFY(fx.Desktop().Messages().empty());
}

// Supplies main() with a QApplication and runs the private slots as tests. The .moc include below
// is needed because a class with Q_OBJECT is defined in this .cpp file.
QTEST_MAIN(AreaSelectionTest)
#include "test_area_selection.moc"
