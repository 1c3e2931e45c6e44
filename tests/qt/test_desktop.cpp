// The desktop layer as the program uses it: the real message boxes, save and
// text dialogs, the opener, and the launcher-entry signal on the session bus.
#include <QComboBox>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "core/base/messages.h"
#include "core/run/result_file.h"
#include "core/system/file_names.h"
#include "qt/desktop.h"
#include "qt/shell_progress.h"
#include "ui/site_address.h"
#include "ui/window_texts.h"
#include "when_modal.h"

using palvenor::FileForm;
using namespace palvenor::qt;
using namespace palvenor::ui;
using namespace palvenor::qt::test;

namespace {

// Drives QtDesktop with real Qt dialogs and checks both what the user sees and what the call
// returns. A dialog call blocks in an event loop of its own, so a test first hands WhenModal a
// callback, which notes what the dialog shows and then answers it; the notes are compared after
// the call has returned. The opener and the launcher signal are observed from outside, through a
// script that writes a file and a listener on the session bus. This list and kEveryLine must stay
// in the same order.
const std::vector<FileForm> kEveryType = {FileForm::kShiftJisCsv, FileForm::kUtf8Csv,
                                          FileForm::kXlsx};
// The lines the user reads, in that order.
const QStringList kEveryLine = {QStringLiteral("CSVファイル (*.csv)"),
                                QStringLiteral("CSV (UTF-8) (*.csv)"),
                                QStringLiteral("Excel ブック (*.xlsx)")};

// Receives the launcher-entry signals on a connection of its own.
class LauncherListener : public QObject {
    Q_OBJECT

public:
    // One entry for each signal, in order of arrival, holding that signal's argument list.
    QList<QList<QVariant>> updates;

public slots:
    // Taking the whole QDBusMessage gives access to the arguments undecoded. The signature must
    // match the SLOT text in launcherProgress, which is resolved at run time.
    void Update(const QDBusMessage& message) { updates << message.arguments(); }
};

}  // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data is no test: it
// fills a table, and the slot of the same name without the ending runs once for each row. The
// tests share no members; each creates its own QtDesktop.
class DesktopQtTest : public QObject {
    Q_OBJECT

private slots:
    void messageBox_data();
    void messageBox();
    void dismissTakesTheInnermostBoxAway();
    void saveDialog();
    void saveDialogOverwriteQuestion_data();
    void saveDialogOverwriteQuestion();
    void saveDialogTypeChoice_data();
    void saveDialogTypeChoice();
    void textDialog();
    void textDialogKeepsWhatFailsTheCheck();
    void openFile_data();
    void openFile();
    void launcherProgress();
};

void DesktopQtTest::messageBox_data() {
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("defaultButton");
    QTest::addColumn<int>("press");
    QTest::addColumn<int>("answer");
    // The enums travel through the table as int, which needs no metatype registration; messageBox
    // casts them back.
    const auto row = [](const char* name, MsgButtons b, MsgIcon i, MsgAnswer d,
                        QMessageBox::StandardButton press, MsgAnswer a) {
        QTest::newRow(name) << int(b) << int(i) << int(d) << int(press) << int(a);
    };
    row("error box", MsgButtons::Ok, MsgIcon::Information, MsgAnswer::Ok, QMessageBox::Ok,
        MsgAnswer::Ok);
    row("question, No default, Yes pressed", MsgButtons::YesNo, MsgIcon::Question, MsgAnswer::No,
        QMessageBox::Yes, MsgAnswer::Yes);
    row("question, Yes default, No pressed", MsgButtons::YesNo, MsgIcon::Question, MsgAnswer::Yes,
        QMessageBox::No, MsgAnswer::No);
    // NoButton stands for the Escape key. The default here is Yes, so the expected No shows that
    // Escape does not simply take the default.
    row("escape on a question", MsgButtons::YesNo, MsgIcon::Question, MsgAnswer::Yes,
        QMessageBox::NoButton, MsgAnswer::No);
}

void DesktopQtTest::messageBox() {
    QFETCH(int, buttons);
    QFETCH(int, icon);
    QFETCH(int, defaultButton);
    QFETCH(int, press);
    QFETCH(int, answer);
    const MessageRequest request{"一行目\n二行目", "Caption", MsgButtons(buttons), MsgIcon(icon),
                                 MsgAnswer(defaultButton)};
    // Copies of what the box shows, because the box may be gone once ShowMessage has returned.
    QMessageBox::StandardButtons shown_buttons;
    QMessageBox::StandardButton shown_default = QMessageBox::NoButton;
    QMessageBox::Icon shown_icon = QMessageBox::NoIcon;
    QString shown_text, shown_caption;
    bool on_top = false;
    WhenModal<QMessageBox>([&](QMessageBox* box) {
        shown_buttons = box->standardButtons();
        // defaultButton() gives the button object; standardButton() turns it back into the enum
        // value that the table can be compared with.
        shown_default = box->standardButton(box->defaultButton());
        shown_icon = box->icon();
        shown_text = box->text();
        shown_caption = box->windowTitle();
        on_top = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        if (press == QMessageBox::NoButton) {
            // In a box with Yes and No and no Cancel, Qt lets Escape act as the No button.
            QTest::keyClick(box, Qt::Key_Escape);
        } else {
            box->button(QMessageBox::StandardButton(press))->click();
        }
    });
    QtDesktop desktop;
    QCOMPARE(int(desktop.ShowMessage(nullptr, request)), answer);
    QCOMPARE(shown_text.toStdString(), request.text);
    QCOMPARE(shown_caption.toStdString(), request.caption);
    QVERIFY(on_top);
    QCOMPARE(shown_buttons, request.buttons == MsgButtons::Ok
                                ? QMessageBox::StandardButtons(QMessageBox::Ok)
                                : QMessageBox::Yes | QMessageBox::No);
    // Indexed by the number of the MsgAnswer, taken as Ok 0, Yes 1, No 2. In the row with No as
    // default, defaultButton is 2 and picks QMessageBox::No.
    const QMessageBox::StandardButton expected_default[] = {QMessageBox::Ok, QMessageBox::Yes,
                                                            QMessageBox::No};
    QCOMPARE(shown_default, expected_default[defaultButton]);
    QCOMPARE(shown_icon,
             request.icon == MsgIcon::Question ? QMessageBox::Question : QMessageBox::Information);
}

// A question within a question: the inner one goes, answering No, and the
// outer one stays until the user answers it.
void DesktopQtTest::dismissTakesTheInnermostBoxAway() {
    QtDesktop desktop;
    // Yes is the default, so a No from the dismissed box cannot be the default answer coming
    // through.
    const MessageRequest question{"q", "c", MsgButtons::YesNo, MsgIcon::Question, MsgAnswer::Yes};
    // Starts as Ok, which a box with Yes and No has no button for, so the No checked below must
    // come from the inner call.
    MsgAnswer inner = MsgAnswer::Ok;
    bool outer_still_open = false;
    WhenModal<QMessageBox>([&](QMessageBox* outer) {
        // The timer first fires inside the inner box's own event loop.
        WhenModal<QMessageBox>([&, outer](QMessageBox*) {
            desktop.DismissMessage();
            // The zero timer lets the inner box's loop end first, so the check runs back in the
            // outer box's loop. By then the outer callback has returned, which is why outer is
            // captured by value: a reference to its parameter would dangle.
            QTimer::singleShot(0, [&, outer] {
                outer_still_open = QApplication::activeModalWidget() == outer;
                outer->button(QMessageBox::Yes)->click();
            });
        });
        // Blocks inside the outer box's callback until the inner box is dismissed; the outer box
        // is its parent.
        inner = desktop.ShowMessage(outer, question);
    });
    QCOMPARE(desktop.ShowMessage(nullptr, question), MsgAnswer::Yes);
    QCOMPARE(inner, MsgAnswer::No);
    QVERIFY(outer_still_open);
    desktop.DismissMessage();  // none open: nothing happens
}

// The flag is also the expected result of OpenFile: true with a program registered, false without
// one.
void DesktopQtTest::openFile_data() {
    QTest::addColumn<bool>("registered");
    QTest::newRow("a program for the file") << true;
    QTest::newRow("no program for the file") << false;
}

// The desktop's opener with a desktop of our own: its data and settings
// folders hold either one program for CSV and plain text or none, and no
// browser or mail-cap fallback exists.
void DesktopQtTest::openFile() {
    QFETCH(bool, registered);
    QTemporaryDir dir;
    // Does not exist yet. The registered program creates it, so its appearance proves that the
    // program ran.
    const QString opened = dir.filePath(QStringLiteral("opened"));
    const QString csv = dir.filePath(QStringLiteral("名簿.csv"));
    // These two folders become XDG_DATA_HOME and XDG_CONFIG_HOME below. They exist in both rows;
    // only their contents differ.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("data/applications")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("config")));
    {
        QFile file(csv);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("\"a\",\"b\"\r\n");
    }
    if (registered) {
        const QString opener = dir.filePath(QStringLiteral("opener"));
        QFile script(opener);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // Writes its first argument without a newline, so the file can be compared with the CSV
        // path as it is. The quotes keep a path with spaces in one piece.
        script.write("#!/bin/sh\nprintf '%s' \"$1\" > '" + QFile::encodeName(opened) + "'\n");
        // Closing flushes the text, and Linux refuses to run a file that is still open for
        // writing.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile entry(dir.filePath(QStringLiteral("data/applications/csv-reader.desktop")));
        QVERIFY(entry.open(QIODevice::WriteOnly));
        // The %f is replaced by the path of the file to open. Both MIME types are listed, so the
        // entry is found whether the file is taken for CSV or for plain text.
        entry.write("[Desktop Entry]\nType=Application\nName=reader\nExec=" +
                    QFile::encodeName(opener) + " %f\nMimeType=text/csv;text/plain;\n");
        entry.close();
        QFile defaults(dir.filePath(QStringLiteral("config/mimeapps.list")));
        QVERIFY(defaults.open(QIODevice::WriteOnly));
        defaults.write(
            "[Default Applications]\ntext/csv=csv-reader.desktop\n"
            "text/plain=csv-reader.desktop\n");
    }
    // The folder named none is never created. Pointing the system-wide data and settings paths at
    // it hides the programs installed on the machine, one of which could otherwise open the file
    // in the row that expects failure. BROWSER names a command of no real program, and MAILCAPS a
    // missing file, to close the remaining ways out.
    const QList<QPair<QByteArray, QByteArray>> env = {
        {"DISPLAY", ":97"},
        {"XDG_CURRENT_DESKTOP", ""},
        {"XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data")))},
        {"XDG_DATA_DIRS", QFile::encodeName(dir.filePath(QStringLiteral("none")))},
        {"XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config")))},
        {"XDG_CONFIG_DIRS", QFile::encodeName(dir.filePath(QStringLiteral("none")))},
        {"BROWSER", "palvenor-test-no-browser"},
        {"MAILCAPS", QFile::encodeName(dir.filePath(QStringLiteral("none")))},
    };
    QList<QPair<QByteArray, QByteArray>> saved;
    for (const auto& [name, value] : env) {
        // qgetenv returns a null array for a variable that is not set and an empty one for a
        // variable set to nothing; the restore below depends on that difference.
        saved.append({name, qgetenv(name.constData())});
        qputenv(name.constData(), value);
    }
    QtDesktop desktop;
    const bool took = desktop.OpenFile(QFile::encodeName(csv).toStdString());
    // Restored before the first comparison, because a failing QCOMPARE returns from the test and
    // would leave the later tests with this environment.
    for (const auto& [name, value] : saved) {
        value.isNull() ? qunsetenv(name.constData()) : qputenv(name.constData(), value);
    }
    QCOMPARE(took, registered);
    if (registered) {
        // The program runs as a process of its own and may write after OpenFile has returned,
        // hence the wait of up to five seconds.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(opened), 5000);
        QFile written(opened);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(QFile::decodeName(written.readAll()), csv);
    }
}

void DesktopQtTest::textDialog() {
    const TextRequest request{"接続先の設定", "一行目\n二行目", "https://", {}};
    // The same text is typed in both rounds, so the second shows that a cancelled dialog gives
    // nothing back, whatever its field holds.
    for (bool accept : {true, false}) {
        QString caption, prompt, initial;
        WhenModal<QInputDialog>([&](QInputDialog* dialog) {
            caption = dialog->windowTitle();
            prompt = dialog->labelText();
            initial = dialog->textValue();
            auto* field = dialog->findChild<QLineEdit*>();
            QVERIFY(field != nullptr);
            field->setText(QStringLiteral(" https://example.test "));
            accept ? dialog->accept() : dialog->reject();
        });
        QtDesktop desktop;
        const std::optional<std::string> typed = desktop.AskText(nullptr, request);
        QCOMPARE(caption.toStdString(), request.caption);
        QCOMPARE(prompt.toStdString(), request.prompt);
        QCOMPARE(initial.toStdString(), request.text);
        QCOMPARE(typed, accept ? std::optional<std::string>("https://example.test") : std::nullopt);
    }
}

// The address dialog as Start opens it: the scheme it offers is selected, so
// that what the user types replaces it; OK on what the check turns down
// keeps the dialog open with the text and the reason under the field.
void DesktopQtTest::textDialogKeepsWhatFailsTheCheck() {
    // A long path with Japanese letters and a space; the prompt has to show it whole.
    const std::string settings = "/tmp/設定 フォルダ/とても長い名前のフォルダ/kst.ini";
    const TextRequest request = SiteAddressRequest(settings, palvenor::msg::kSiteBaseAskInitial);
    struct Step {
        const char* typed;
        bool pasted;     // else typed key by key
        QString field;   // afterwards; empty: the dialog has closed
        QString reason;  // shown under the field afterwards
    };
    const Step steps[] = {
        {"127.0.0.1:45059", false, QStringLiteral("https://127.0.0.1:45059"),
         QString::fromUtf8(palvenor::msg::kSiteBaseAskSchemeAdded)},
        {"ftp://弁理士", true, QStringLiteral("ftp://弁理士"),
         QString::fromUtf8(palvenor::msg::kSiteBaseInvalid)},
        {"http://127.0.0.1:45059", true, QString(), QString()},
    };
    QString selected, prompt;
    QStringList fields, reasons;
    bool stayed_open = true;
    WhenModal<QInputDialog>([&](QInputDialog* dialog) {
        auto* field = dialog->findChild<QLineEdit*>();
        QVERIFY(field != nullptr);
        // Read before the first step, as any typing replaces the selection.
        selected = field->selectedText();
        prompt = dialog->labelText();
        for (const Step& step : steps) {
            // Over the selection, as the user does.
            if (step.pasted) {
                // insert() replaces the selection in one change, as a paste does, while keyClicks
                // below changes the field letter by letter.
                field->insert(QString::fromUtf8(step.typed));
            } else {
                QTest::keyClicks(field, QString::fromUtf8(step.typed));
            }
            QTest::keyClick(field, Qt::Key_Return);
            // An empty field marks the step that closes the dialog, so nothing is read from it
            // afterwards.
            if (step.field.isEmpty()) {
                break;
            }
            stayed_open = stayed_open && dialog->isVisible();
            fields << field->text();
            // Looked up anew after each step. A missing label and a hidden one both count as no
            // reason shown.
            auto* reason = dialog->findChild<QLabel*>(QStringLiteral("reason"));
            reasons << (reason != nullptr && reason->isVisible() ? reason->text() : QString());
            // Selects the refused text so that the next step replaces it instead of adding to it.
            field->selectAll();
        }
    });
    QtDesktop desktop;
    const std::optional<std::string> typed = desktop.AskText(nullptr, request);
    QCOMPARE(selected, QStringLiteral("https://"));
    QVERIFY2(prompt.contains(QString::fromStdString(settings)), qPrintable(prompt));
    QVERIFY(stayed_open);
    QCOMPARE(fields, (QStringList{steps[0].field, steps[1].field}));
    QCOMPARE(reasons, (QStringList{steps[0].reason, steps[1].reason}));
    QCOMPARE(typed, std::optional<std::string>("http://127.0.0.1:45059"));
}

void DesktopQtTest::saveDialog() {
    QTemporaryDir dir;
    const SaveRequest request{"取得情報の保存先を指定してください",
                              kEveryType,
                              FileForm::kShiftJisCsv,
                              "弁理士一覧.csv",
                              dir.path().toStdString(),
                              {}};
    // Cancelling must give no choice at all. The accepted name has no extension, to show that the
    // one of the selected type is added: chosen becomes chosen.csv.
    const struct {
        bool accept;
        QString expected;
    } cases[] = {{false, QString()}, {true, dir.filePath(QStringLiteral("chosen"))}};
    for (const auto& c : cases) {
        QString title, opened_in;
        QStringList filters, selected;
        bool asks_overwrite = false;
        WhenModal<QFileDialog>([&](QFileDialog* dialog) {
            title = dialog->windowTitle();
            opened_in = dialog->directory().absolutePath();
            filters = dialog->nameFilters();
            // Read before a name is typed, so this is the file the dialog proposes by itself.
            selected = dialog->selectedFiles();
            // Qt asks about an existing file only in a dialog for saving whose
            // DontConfirmOverwrite option is off, so both are checked.
            asks_overwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite) &&
                             dialog->acceptMode() == QFileDialog::AcceptSave;
            if (c.accept) {
                // Typed into the name field, as the user does.
                auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                QVERIFY(name != nullptr);
                name->setText(c.expected);
                // accept() is protected in QFileDialog but public in QDialog. The call is virtual
                // and still runs the file dialog's own version.
                static_cast<QDialog*>(dialog)->accept();
            } else {
                dialog->reject();
            }
        });
        QtDesktop desktop;
        const std::optional<SaveChoice> chosen = desktop.AskSavePath(nullptr, request);
        QCOMPARE(title.toStdString(), request.title);
        QCOMPARE(opened_in, dir.path());
        QCOMPARE(filters, kEveryLine);
        QCOMPARE(selected.size(), 1);
        QVERIFY2(selected[0].endsWith(QLatin1Char('/') + QString::fromStdString(request.file_name)),
                 qPrintable(selected[0]));
        QVERIFY(asks_overwrite);
        QCOMPARE(chosen.has_value(), c.accept);
        if (c.accept) {
            QCOMPARE(QString::fromStdString(chosen->path), c.expected + QStringLiteral(".csv"));
            QCOMPARE(chosen->form, FileForm::kShiftJisCsv);
        }
    }
}

namespace {

// What 弁理士一覧.csv holds in the overwrite question's cases.
enum class Held { Nothing, InterruptedRun, ResultOfTheSite, ResultOfAnotherSite };

// Serves both as the run's site in the request and as the site in the record of the file that
// counts as its own.
const std::string kRunSite = "http://127.0.0.1:45059";

// A result file as the program writes it, with one record of site.
bool WriteResultFile(const QString& path, const std::string& site) {
    palvenor::ResultFile file;
    palvenor::Record record;
    // The last field holds an address that begins with the site. It is the only thing that differs
    // between the result files of the two sites.
    record.back() = site + "/area/search2.php?&office_serial=7&serial=8&search=2&kensaku=1";
    // The chain stops at the first step that fails, so true means the file was opened, written and
    // closed completely.
    return file.Open(QFile::encodeName(path).toStdString()).ok() && file.WriteHeader().ok() &&
           file.WriteRecord(record).ok() && file.Close().ok();
}

}  // namespace

void DesktopQtTest::saveDialogOverwriteQuestion_data() {
    QTest::addColumn<QString>("typed");  // into the name field
    QTest::addColumn<int>("held");       // by 弁理士一覧.csv, as Held
    QTest::addColumn<int>("questions");  // the dialog's own, answered Yes
    // The file itself is empty in this row. What marks it is its path in the request's
    // asked_by_model list.
    QTest::newRow("a file with an interrupted run: the run model asks instead")
        << "弁理士一覧.csv" << int(Held::InterruptedRun) << 0;
    QTest::newRow("a result file of the run's site: the run model asks whether to update it")
        << "弁理士一覧.csv" << int(Held::ResultOfTheSite) << 0;
    QTest::newRow("a result file of another site: the dialog asks")
        << "弁理士一覧.csv" << int(Held::ResultOfAnotherSite) << 1;
    // Nothing means that the file holds no result, not that it is missing: the test creates it
    // empty, so saving there is an overwrite.
    QTest::newRow("another file there: the dialog asks")
        << "弁理士一覧.csv" << int(Held::Nothing) << 1;
    // The empty 弁理士一覧.csv still lies in the folder, but the name typed is another, so there is
    // nothing to overwrite.
    QTest::newRow("a new file") << "新しい一覧.csv" << int(Held::Nothing) << 0;
}

// Saved through the dialog's own Save button, as the user does, in a
// Japanese folder with a space, with every box the dialog opens on the way
// counted and answered Yes. Its overwrite question is No by Enter.
void DesktopQtTest::saveDialogOverwriteQuestion() {
    QFETCH(QString, typed);
    QFETCH(int, held);
    QFETCH(int, questions);
    QTemporaryDir base;
    const QDir dir(base.filePath(QStringLiteral("取得 結果")));
    // Creates the folder that dir names; QTemporaryDir made only the one above it.
    QVERIFY(dir.mkpath(QStringLiteral(".")));
    const QString kept = dir.filePath(QStringLiteral("弁理士一覧.csv"));
    if (Held(held) == Held::ResultOfTheSite || Held(held) == Held::ResultOfAnotherSite) {
        QVERIFY(WriteResultFile(kept, Held(held) == Held::ResultOfTheSite
                                          ? kRunSite
                                          : std::string("http://127.0.0.2:9")));
    } else {
        QFile file(kept);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    SaveRequest request{"取得情報の保存先を指定してください",
                        kEveryType,
                        FileForm::kShiftJisCsv,
                        "弁理士一覧.csv",
                        QFile::encodeName(dir.path()).toStdString(),
                        {},
                        kRunSite};
    if (Held(held) == Held::InterruptedRun) {
        // FullPath gives the entry the form of a full path. Without this entry the row would be
        // the same as the one for an unrelated file, where the dialog does ask.
        request.asked_by_model.push_back(palvenor::FullPath(QFile::encodeName(kept).toStdString()));
    }
    int asked = 0;
    int asked_default_no = 0;
    QString asked_text;
    WhenModal<QFileDialog>([&](QFileDialog* dialog) {
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        auto* files = dialog->findChild<QFileSystemModel*>();
        QVERIFY(name != nullptr && buttons != nullptr && files != nullptr);
        // Once it has read the folder the dialog selects the file it proposed
        // again, which would undo a name typed before.
        QTRY_VERIFY_WITH_TIMEOUT(files->rowCount(files->index(dir.path())) > 0, 5000);
        // Rows in the model show that the folder has been read, but the dialog may select its
        // proposed name a moment later; the pause lets that happen before the name is set.
        QTest::qWait(100);
        name->setText(typed);
        QTimer boxes;
        // Runs inside the loop of any box that Save opens. While the file dialog itself is the
        // active modal widget the cast gives null and the tick does nothing.
        QObject::connect(&boxes, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ++asked;
                asked_text = box->text();
                asked_default_no += box->defaultButton() == box->button(QMessageBox::No) ? 1 : 0;
                box->button(QMessageBox::Yes)->click();
            }
        });
        // Must run before the click: click() does not return while an overwrite question is open,
        // so nothing after it could answer the box.
        boxes.start(10);
        buttons->button(QDialogButtonBox::Save)->click();
        // A dialog still open here kept waiting for an answer.
        if (dialog->isVisible()) {
            dialog->reject();
        }
    });
    QtDesktop desktop;
    const std::optional<SaveChoice> chosen = desktop.AskSavePath(nullptr, request);
    QCOMPARE(asked, questions);
    // Equal to the number of questions, so No was the default in each box that came up.
    QCOMPARE(asked_default_no, questions);
    if (questions > 0) {
        QVERIFY2(asked_text.contains(QStringLiteral("弁理士一覧.csv")), qPrintable(asked_text));
    }
    QVERIFY(chosen.has_value());
    // The typed names already end in .csv, so the path must come back without a second extension.
    QCOMPARE(QFile::decodeName(QByteArray::fromStdString(chosen->path)), dir.filePath(typed));
}

void DesktopQtTest::saveDialogTypeChoice_data() {
    QTest::addColumn<int>("opened");     // the type selected at the start
    QTest::addColumn<int>("picked");     // in the type list, from the keyboard
    QTest::addColumn<QString>("shown");  // in the name field after the pick
    QTest::addColumn<QString>("typed");  // then, over it; empty: left as shown
    QTest::addColumn<QString>("saved");
    const auto row = [](const char* name, FileForm opened, FileForm picked, const char* shown,
                        const char* typed, const char* saved) {
        QTest::newRow(name) << int(opened) << int(picked) << QString::fromUtf8(shown)
                            << QString::fromUtf8(typed) << QString::fromUtf8(saved);
    };
    // Picking Excel turns the proposed .csv name into .xlsx. The name typed over it has no
    // extension, and saving adds that of the picked type, giving 弁理士一覧.xlsx.
    row("Excel picked, the name typed without an extension", FileForm::kShiftJisCsv,
        FileForm::kXlsx, "弁理士一覧.xlsx", "弁理士一覧", "弁理士一覧.xlsx");
    row("Excel picked, the name as the dialog changed it", FileForm::kShiftJisCsv, FileForm::kXlsx,
        "弁理士一覧.xlsx", "", "弁理士一覧.xlsx");
    // The other direction: the field changes from .xlsx to .csv, and the bare name 一覧 is saved as
    // 一覧.csv.
    row("opened on Excel, Shift-JIS picked back", FileForm::kXlsx, FileForm::kShiftJisCsv,
        "弁理士一覧.csv", "一覧", "一覧.csv");
    // Both CSV types share the extension, so the name stays as it is and only the returned form
    // tells them apart.
    row("UTF-8 picked, the extension stays", FileForm::kShiftJisCsv, FileForm::kUtf8Csv,
        "弁理士一覧.csv", "", "弁理士一覧.csv");
}

// The type list as the user works it: the type the dialog opens with is
// selected, the arrow keys pick another, the name field follows the pick's
// extension, and Save gives the path with the type's extension and the
// type, in a Japanese folder with a space.
void DesktopQtTest::saveDialogTypeChoice() {
    QFETCH(int, opened);
    QFETCH(int, picked);
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    QTemporaryDir base;
    const QDir dir(base.filePath(QStringLiteral("保存 先")));
    // A folder inside, so the dialog has something to list once it has read it.
    QVERIFY(dir.mkpath(QStringLiteral("前回")));
    const FileForm opened_form = FileForm(opened);
    const SaveRequest request{"取得情報の保存先を指定してください",
                              kEveryType,
                              opened_form,
                              opened_form == FileForm::kXlsx ? "弁理士一覧.xlsx" : "弁理士一覧.csv",
                              QFile::encodeName(dir.path()).toStdString(),
                              {}};
    QStringList lines;
    QString selected_at_start, field_after_pick;
    WhenModal<QFileDialog>([&](QFileDialog* dialog) {
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        auto* files = dialog->findChild<QFileSystemModel*>();
        QVERIFY(name != nullptr && types != nullptr && buttons != nullptr && files != nullptr);
        // Waits as the overwrite test does, so that the dialog's late selection cannot undo the
        // pick or the name. The folder made above is the row waited for.
        QTRY_VERIFY_WITH_TIMEOUT(files->rowCount(files->index(dir.path())) > 0, 5000);
        QTest::qWait(100);
        for (int i = 0; i < types->count(); ++i) {
            lines << types->itemText(i);
        }
        selected_at_start = types->currentText();
        types->setFocus();
        // Counts on the FileForm values being the positions in the type list. From Shift-JIS, 0,
        // to Excel, 2, it is 2 and gives two Down presses; back again it is -2 and gives two Up
        // presses.
        const int steps = picked - opened;
        for (int i = 0; i < std::abs(steps); ++i) {
            QTest::keyClick(types, steps > 0 ? Qt::Key_Down : Qt::Key_Up);
        }
        field_after_pick = name->text();
        // An empty typed text leaves the name as the dialog changed it after the pick.
        if (!typed.isEmpty()) {
            name->setText(typed);
        }
        buttons->button(QDialogButtonBox::Save)->click();
        // Without the reject a dialog still waiting here would block AskSavePath for good; with it
        // the test goes on and fails on the missing choice.
        if (dialog->isVisible()) {
            dialog->reject();
        }
    });
    QtDesktop desktop;
    const std::optional<SaveChoice> chosen = desktop.AskSavePath(nullptr, request);
    QCOMPARE(lines, kEveryLine);
    // Indexed by the FileForm value, which is why kEveryLine has to follow the order of the enum.
    QCOMPARE(selected_at_start, kEveryLine[opened]);
    QCOMPARE(field_after_pick, shown);
    QVERIFY(chosen.has_value());
    QCOMPARE(QFile::decodeName(QByteArray::fromStdString(chosen->path)), dir.filePath(saved));
    QCOMPARE(int(chosen->form), picked);
}

void DesktopQtTest::launcherProgress() {
    QtDesktop desktop;
    // Without a session bus no signal can be sent, so the test is skipped rather than failed.
    if (!desktop.TaskbarReady()) {
        QSKIP("no session bus (run under dbus-run-session)");
    }
    // A second connection under its own name, so that the signal is received as another program on
    // the bus would receive it.
    QDBusConnection other =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("listener"));
    LauncherListener listener;
    // The empty service name accepts any sender; object path, interface and signal name do the
    // filtering. Subscribed before the first update, because D-Bus does not keep signals for
    // listeners that come later.
    QVERIFY(other.connect(QString(), QString::fromLatin1(kLauncherObjectPath),
                          QString::fromLatin1(kLauncherInterface),
                          QString::fromLatin1(kLauncherSignal), &listener,
                          SLOT(Update(QDBusMessage))));
    // 1 of 4 must arrive as 0.25 and 4 of 4 as 1.0, both visible; the state None then gives 0.0
    // and hides the bar.
    desktop.SetTaskbarProgressValue(1, 4);
    desktop.SetTaskbarProgressValue(4, 4);
    desktop.SetTaskbarProgressState(TaskbarState::None);
    // Signals are delivered by the event loop, which this wait keeps running until all three are
    // in.
    QTRY_COMPARE_WITH_TIMEOUT(listener.updates.size(), 3, 5000);
    const struct {
        double progress;
        bool visible;
    } expected[] = {{0.25, true}, {1.0, true}, {0.0, false}};
    for (int i = 0; i < 3; ++i) {
        const QList<QVariant>& args = listener.updates[i];
        QCOMPARE(args.size(), 2);
        QCOMPARE(args[0].toString(), QStringLiteral("application://palvenor.desktop"));
        // The properties arrive as a D-Bus map still packed in a QDBusArgument; qdbus_cast unpacks
        // them into a QVariantMap.
        const QVariantMap properties = qdbus_cast<QVariantMap>(args[1]);
        QCOMPARE(properties.value(QStringLiteral("progress")).toDouble(), expected[i].progress);
        QCOMPARE(properties.value(QStringLiteral("progress-visible")).toBool(),
                 expected[i].visible);
    }
    // Gives up the connection's name; the connection itself closes when other, the last reference
    // held here, goes out of scope.
    QDBusConnection::disconnectFromBus(QStringLiteral("listener"));
}

// Supplies a main() with the application object that the dialogs need. The .moc include below is
// required because classes with Q_OBJECT are defined in this source file.
QTEST_MAIN(DesktopQtTest)
#include "test_desktop.moc"
