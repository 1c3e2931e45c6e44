// Start refused or let through: the checks before a run, the file name rule
// and an output file already present.
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include "core/base/messages.h"
#include "core/config/areas.h"
#include "qt/qt_text.h"
#include "run_fixture.h"

using namespace palvenor;
using namespace palvenor::qt;
using namespace palvenor::qt::test;
using namespace palvenor::ui;
using namespace palvenor::ui::test;
using Kind = DesktopCall::Kind;

namespace {

QString Tx(const char* utf8) {
    return Text(utf8);
}

}  // namespace

// Qt Test calls init() before and cleanup() after each test slot, and again for each data row, so
// no row sees the window or files of another. The slots ending in _data only fill the table for
// the slot of the same name.
class RunStartTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void outputCannotBeCreated();
    void startRefused_data();
    void startRefused();
    void csvExtension_data();
    void csvExtension();
    void existingFileIsDeletedFirst();
    void fileThatCannotBeReplacedStopsTheStart();

private:
    std::unique_ptr<RunFixture> fx_;
};

void RunStartTest::init() {
    fx_ = std::make_unique<RunFixture>();
}

void RunStartTest::cleanup() {
    // The count is taken out first and compared last, because a failing QCOMPARE returns at once.
    // Compared earlier, it would leave the fixture alive until init(), where make_unique builds
    // the next one before the old one is destroyed.
    const int unscripted = fx_->Desktop().unscripted;
    fx_.reset();
    QCOMPARE(unscripted, 0);
}

void RunStartTest::outputCannotBeCreated() {
    MainWindow& w = fx_->Open();
    fx_->Tick({0});
    // Nothing creates this folder, so the start passes its checks and fails only when the output
    // file is opened.
    fx_->PressStart(fx_->FilePath("missing-folder/out.csv"));
    // With a zero timeout WaitIdle() looks at the state once; the macro does the polling and fails
    // the test here when time runs out.
    QTRY_VERIFY_WITH_TIMEOUT(fx_->WaitIdle(0), kRunTimeoutMs);
    const std::vector<MessageRequest> shown = fx_->Desktop().Messages();
    QCOMPARE(shown.size(), size_t(1));
    // The path and the reason, in the user's words and the system's.
    const std::string path =
        QFile::encodeName(fx_->FilePath("missing-folder/out.csv")).toStdString();
    QCOMPARE(shown[0].text, std::string(msg::kOutputNotOpened) + "\n" + msg::kErrorNoSuchFile +
                                ": " + path + " (No such file or directory)");
    QCOMPARE(shown[0].caption, std::string("Error"));
    // The run ended before the site was asked for anything.
    QCOMPARE(fx_->ListRequests(), 0);
    QCOMPARE(w.Model().CurrentStatus(), RunStatus::NothingFound);
    fx_->VerifyEnd(QStringLiteral("エラー"), QStringLiteral("保存できません"));
}

void RunStartTest::startRefused_data() {
    QTest::addColumn<bool>("tick");
    QTest::addColumn<QByteArray>("siteBase");  // "-": leave the stand-in's
    QTest::addColumn<QString>("error");        // empty: no message at all
    QTest::addColumn<bool>("dialogShown");
    QTest::addColumn<bool>("siteAsked");
    QTest::newRow("no area ticked")
        << false << QByteArray("-") << Tx(msg::kNoAreaSelected) << false << false;
    // The expected text has two lines: the message, then the address with its source in full-width
    // brackets. The address is judged before the save dialog, which therefore does not show.
    QTest::newRow("site address malformed")
        << true << QByteArray("ftp://127.0.0.1/x")
        << Tx(msg::kSiteBaseInvalid) + QStringLiteral("\nftp://127.0.0.1/x（") +
               Tx(msg::kSiteBaseFromEnvironment) + QStringLiteral("）")
        << false << false;
#if defined(PALVENOR_TEST_NO_BUILTIN_SITE)
    QTest::newRow("site address missing, asking cancelled")
        << true << QByteArray("") << QString() << false << true;
#endif
    // Cancelling is the user's own choice, so no message is expected.
    QTest::newRow("save dialog cancelled") << true << QByteArray("-") << QString() << true << false;
}

void RunStartTest::startRefused() {
    QFETCH(bool, tick);
    QFETCH(QByteArray, siteBase);
    QFETCH(QString, error);
    QFETCH(bool, dialogShown);
    QFETCH(bool, siteAsked);
    if (siteBase != "-") {
        // Set before the window exists, so that it holds whenever the window reads it.
        qputenv("PALVENOR_SITE_BASE", siteBase);
    }
    MainWindow& w = fx_->Open();
    if (tick) {
        fx_->Tick({0});
    }
    // Queued for every row, although only the last one should use it. A dialog that showed wrongly
    // would be cancelled too, and the count below would catch it.
    fx_->Desktop().save_paths.push_back(std::nullopt);  // cancels, if asked
    w.start_button->click();
    const std::vector<MessageRequest> shown = fx_->Desktop().Messages();
    QCOMPARE(shown.size(), size_t(error.isEmpty() ? 0 : 1));
    if (!error.isEmpty()) {
        QCOMPARE(shown[0], (MessageRequest{error.toStdString(), "Error", MsgButtons::Ok,
                                           MsgIcon::Information, MsgAnswer::Ok}));
    }
    QCOMPARE(fx_->Desktop().Count(Kind::SaveDialog), dialogShown ? 1 : 0);
    QCOMPARE(fx_->Desktop().Count(Kind::TextDialog), siteAsked ? 1 : 0);
    // Once the dialog has been reached the default name stays in the window, even after
    // cancelling; a start refused earlier leaves the path empty.
    QCOMPARE(w.OutputPath(), dialogShown ? Tx(msg::kDefaultOutputName) : QString());
    QVERIFY(!w.Model().Running());
    QCOMPARE(fx_->Desktop().Count(Kind::BusyCursor), 0);
    // Lets the event loop run for a moment, so that a run started by mistake could send its
    // request before the zero is checked.
    QTest::qWait(20);
    QCOMPARE(fx_->ListRequests(), 0);
    fx_->VerifyIdle();
}

// A name that ends in .csv in whatever case is kept as typed; otherwise .csv is appended, never
// swapped in, so data.txt becomes data.txt.csv. The last row has its only dot in the folder name,
// which must not count as an extension.
void RunStartTest::csvExtension_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::newRow("no extension") << "data"
                                  << "data.csv";
    QTest::newRow("upper case kept") << "data.CSV"
                                     << "data.CSV";
    QTest::newRow("mixed case kept") << "data.cSv"
                                     << "data.cSv";
    QTest::newRow("other extension") << "data.txt"
                                     << "data.txt.csv";
    QTest::newRow("dot in folder only") << "sub.d/data"
                                        << "sub.d/data.csv";
}

void RunStartTest::csvExtension() {
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    // Needed by the row that saves into sub.d, since a missing folder would stop the run; the
    // other rows ignore it.
    QVERIFY(QDir(fx_->FilePath(QString())).mkpath(QStringLiteral("sub.d")));
    MainWindow& w = fx_->StartRun(RunFixture::EmptyAreas(), chosen);
    QTRY_VERIFY_WITH_TIMEOUT(fx_->WaitIdle(0), kRunTimeoutMs);
    QCOMPARE(w.OutputPath(), fx_->FilePath(written));
    // Areas without entries still give one line, the one a list has besides its entries.
    QCOMPARE(RunFixture::CsvLines(fx_->FilePath(written)), 1);
}

// Deleted, not overwritten in place: a second link to the old file keeps it.
void RunStartTest::existingFileIsDeletedFirst() {
    const QString csv = fx_->FilePath("out.csv");
    const QString link = fx_->FilePath("old-link");
    {
        // The inner scope closes the file, so its content is on disk before the run starts.
        QFile old(csv);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old content\r\n");
    }
    // Both names now share one file. Writing in place would change what the link reads, while
    // deleting only takes away the csv name. The leading :: is needed because the local variable
    // hides the function.
    QVERIFY(::link(csv.toLocal8Bit().constData(), link.toLocal8Bit().constData()) == 0);
    fx_->StartRun(RunFixture::EmptyAreas());
    QTRY_VERIFY_WITH_TIMEOUT(fx_->WaitIdle(0), kRunTimeoutMs);
    QCOMPARE(RunFixture::ReadFile(link), QByteArray("old content\r\n"));
    QVERIFY(!RunFixture::ReadFile(csv).contains("old content"));
}

// The file is not held by another program: the message says what stops it.
void RunStartTest::fileThatCannotBeReplacedStopsTheStart() {
    // Deleting a file takes write access to its folder, not to the file, so the test locks a
    // folder of its own.
    const QString folder = fx_->FilePath("locked");
    QVERIFY(QDir().mkpath(folder));
    const QString csv = folder + "/out.csv";
    {
        QFile existing(csv);
        QVERIFY(existing.open(QIODevice::WriteOnly));
    }
    MainWindow& w = fx_->Open();
    fx_->Tick({0});
    {
        // The guard lasts only for the click, so the refusal has to happen inside PressStart().
        // Leaving the scope, also through QSKIP, makes the folder writable again.
        Unwritable guard(folder);
        if (!guard.Holds()) {
            QSKIP("no way to make a file undeletable here");
        }
        fx_->PressStart(csv);
    }
    const std::vector<MessageRequest> shown = fx_->Desktop().Messages();
    QCOMPARE(shown.size(), size_t(1));
    // Compared only as far as the opening bracket: the system's reason after it differs between
    // missing permission bits and an immutable folder. Calling rfind with position 0 tests for a
    // prefix.
    const std::string expected = std::string(msg::kFileNotReplaced) + "\n" +
                                 msg::kErrorPermissionDenied + ": " +
                                 QFile::encodeName(csv).toStdString() + " (";
    QVERIFY2(shown[0].text.rfind(expected, 0) == 0, shown[0].text.c_str());
    QCOMPARE(shown[0].caption, std::string("Error"));
    QVERIFY(!w.Model().Running());
    QCOMPARE(fx_->Desktop().Count(Kind::BusyCursor), 0);
    fx_->VerifyIdle();
    QVERIFY(QFile::exists(csv));
}

QTEST_MAIN(RunStartTest)
#include "test_run_start.moc"
