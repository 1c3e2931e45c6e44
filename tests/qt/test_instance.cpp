// The real program started twice with the same lock: the second leaves at
// once with exit code 1 and without a word.
#include <sys/stat.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Runs the built program as a child process and judges it from outside, by its exit, its output,
// the files it leaves and the kernel's list of locks. Environment points the child at lock,
// settings, page, state and journal paths inside the test's temporary directory, so two children
// given the same directory compete for one lock. HoldsLock tells when the first child has that
// lock, and the second child may start only after that. The information test takes the same
// environment without its display variables.
QProcessEnvironment Environment(const QTemporaryDir& dir) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("PALVENOR_LOCK_FILE"), dir.filePath(QStringLiteral("lock")));
    env.insert(QStringLiteral("PALVENOR_SETTINGS_FILE"), dir.filePath(QStringLiteral("kst.ini")));
    env.insert(QStringLiteral("PALVENOR_PAGE_FILE"), dir.filePath(QStringLiteral("tmp.dat")));
    env.insert(QStringLiteral("PALVENOR_STATE_FILE"), dir.filePath(QStringLiteral("state.ini")));
    env.insert(QStringLiteral("PALVENOR_JOURNAL_DIR"), dir.filePath(QStringLiteral("journal")));
    return env;
}

// True when the process holds a flock on the file, as /proc/locks lists it.
bool HoldsLock(qint64 pid, const QString& path) {
    // A missing lock file is normal while the child is still starting; false makes the polling
    // caller try again.
    struct stat info {};
    if (stat(QFile::encodeName(path).constData(), &info) != 0) {
        return false;
    }
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly)) {
        return false;
    }
    // The colon and the space bound the number as /proc/locks prints it: inode 42 gives ":42 ",
    // which matches neither ":142 " nor ":421 ".
    const QByteArray inode = ":" + QByteArray::number(qulonglong(info.st_ino)) + " ";
    for (const QByteArray& line : locks.readAll().split('\n')) {
        // The spaces keep pid 12 from matching pid 123.
        if (line.contains("FLOCK") && line.contains(" " + QByteArray::number(pid) + " ") &&
            line.contains(inode)) {
            return true;
        }
    }
    return false;
}

}  // namespace

class InstanceTest : public QObject {
    Q_OBJECT

private slots:
    void secondInstanceLeavesWithOne();
    void informationWithoutADisplay_data();
    void informationWithoutADisplay();
};

void InstanceTest::secondInstanceLeavesWithOne() {
    // Declared before the processes, so it is destroyed after them: a failed check returns early,
    // and the QProcess destructor then kills a child that still uses the folder.
    QTemporaryDir dir;
    QProcess first;
    first.setProcessEnvironment(Environment(dir));
    first.start(QStringLiteral(PALVENOR_BINARY), {});
    QVERIFY(first.waitForStarted(5000));
    // Started means only that the process exists. Without this wait the second program could take
    // the lock first and stay running.
    QTRY_VERIFY_WITH_TIMEOUT(HoldsLock(first.processId(), dir.filePath(QStringLiteral("lock"))),
                             10000);

    QProcess second;
    second.setProcessEnvironment(Environment(dir));
    second.start(QStringLiteral(PALVENOR_BINARY), {});
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 1);
    QCOMPARE(second.readAllStandardOutput(), QByteArray());
    QCOMPARE(second.readAllStandardError(), QByteArray());
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("kst.ini"))));

    QCOMPARE(first.state(), QProcess::Running);
    first.kill();
    QVERIFY(first.waitForFinished(5000));
}

void InstanceTest::informationWithoutADisplay_data() {
    QTest::addColumn<QString>("argument");
    // Only the start of the output is compared, so the rest of the version number may change.
    QTest::addColumn<QByteArray>("starts");
    QTest::newRow("--help") << QStringLiteral("--help") << QByteArray("使い方: palvenor");
    QTest::newRow("-h") << QStringLiteral("-h") << QByteArray("使い方: palvenor");
    QTest::newRow("--version") << QStringLiteral("--version") << QByteArray("palvenor 1.");
}

// No display and no platform plugin asked for: it prints, leaves with 0 and
// touches nothing, not even the lock.
void InstanceTest::informationWithoutADisplay() {
    QFETCH(QString, argument);
    QFETCH(QByteArray, starts);
    QTemporaryDir dir;
    QProcessEnvironment env = Environment(dir);
    // Must follow Environment(), which itself sets QT_QPA_PLATFORM.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        env.remove(QString::fromLatin1(name));
    }
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(PALVENOR_BINARY), {argument});
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    const QByteArray out = program.readAllStandardOutput();
    QVERIFY2(out.startsWith(starts), out.constData());
    QCOMPARE(program.readAllStandardError(), QByteArray());
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("lock"))));
}

// Runs the tests under a QCoreApplication, so the test program needs no display of its own.
QTEST_GUILESS_MAIN(InstanceTest)
#include "test_instance.moc"
