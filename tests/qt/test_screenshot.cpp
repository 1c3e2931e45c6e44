// Runs scripts/screenshot into a temporary folder and checks that the window
// was drawn with its Japanese texts: the right size, not blank, dark text in
// the list, the status lines empty before the run, filled while it goes on
// and after it, where they tell how it ended; and that the address dialog
// and the question at the end were drawn.
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Pixels darker than mid-grey inside the rectangle: the strokes of text.
int DarkPixels(const QImage& image, const QRect& area) {
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            dark += qGray(image.pixel(x, y)) < 96 ? 1 : 0;
        }
    }
    return dark;
}

int Colours(const QImage& image) {
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            seen.insert(image.pixel(x, y));
        }
    }
    return int(seen.size());
}

// The item texts, right of the tick boxes.
const QRect kListText(32, 32, 120, 190);
// Both status lines, left of their right edge at x = 319.
const QRect kStatusLines(180, 184, 139, 26);

}  // namespace

class ScreenshotTest : public QObject {
    Q_OBJECT

private slots:
    void windowIsDrawnWithItsTexts();
};

void ScreenshotTest::windowIsDrawnWithItsTexts() {
    QTemporaryDir out;
    QProcess script;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PALVENOR_BUILD_DIR"), QStringLiteral(PALVENOR_BUILD_DIR));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));  // the real X display this time
    script.setProcessEnvironment(env);
    script.start(QStringLiteral(PALVENOR_SCREENSHOT_SCRIPT), {out.path()});
    QVERIFY(script.waitForFinished(240000));
    QVERIFY2(script.exitCode() == 0, script.readAllStandardError().constData());

    const QImage idle(out.filePath(QStringLiteral("window-idle.png")));
    const QImage running(out.filePath(QStringLiteral("window-running.png")));
    QCOMPARE(idle.size(), QSize(327, 235));
    QCOMPARE(running.size(), QSize(327, 235));
    QVERIFY(Colours(idle) > 16);

    const int list_text = DarkPixels(idle, kListText);
    qInfo("dark pixels: list %d, status idle %d, status running %d", list_text,
          DarkPixels(idle, kStatusLines), DarkPixels(running, kStatusLines));
    QVERIFY2(list_text > 700, "too little text in the area list");
    QCOMPARE(DarkPixels(idle, kStatusLines), 0);
    QVERIFY2(DarkPixels(running, kStatusLines) > 150, "no status text during the run");

    // Start asked for the address, which the script typed over the offered
    // scheme: the run would not have started otherwise.
    const QImage address(out.filePath(QStringLiteral("window-address.png")));
#if defined(PALVENOR_TEST_NO_BUILTIN_SITE)
    QVERIFY2(!address.isNull(), "no picture of the address dialog");
    QVERIFY2(DarkPixels(address, address.rect()) > 300, "the address dialog has no text");
#else
    QVERIFY2(address.isNull(), "the address dialog showed although the build has an address");
#endif

    const QImage done(out.filePath(QStringLiteral("window-done.png")));
    QVERIFY2(!done.isNull(), "no picture of the completion question");
    QVERIFY2(DarkPixels(done, done.rect()) > 300, "the completion question has no text");

    // 完了 and the records: fewer strokes than a count and an area name.
    const QImage ended(out.filePath(QStringLiteral("window-ended.png")));
    QCOMPARE(ended.size(), QSize(327, 235));
    qInfo("dark pixels: status after the run %d", DarkPixels(ended, kStatusLines));
    QVERIFY2(DarkPixels(ended, kStatusLines) > 60, "no end on the status lines");
}

QTEST_GUILESS_MAIN(ScreenshotTest)
#include "test_screenshot.moc"
