// The search command as the user gives it: the refusal boxes and their order, the
// keywords the edit turns into, Enter in the memo and the edit, and where the keyboard
// is once the search is over.
#include <QTreeWidget>

#include "tests/app/app_fixture.h"
#include "tests/app/fake_prompts.h"
#include "tests/app/qt_test_main.h"

using namespace apptest;

namespace {

// Drives the search window through its own controls and compares what it then shows and holds with
// a table of expected outcomes. A test sets the options with checkOnly, gives the command through
// search() or a key press, and reads the refusal boxes from the FakePrompts handed to the form. A
// request that is refused must leave no worker and no progress window. One that starts runs on an
// empty folder, so it ends quickly, and the test must wait for idle() before it looks at the state
// the search leaves behind.
const QString kSelectItem = QStringLiteral("warning: 検索対象を選択してください。");
// The second box of a refusal is one of this and the next two, chosen by what is missing: targets
// and keyword, targets alone, or keyword alone. The texts are compared whole, prefix included.
const QString kSelectBoth = QStringLiteral("warning: ファイルまたはフォルダを選択して、検索キーワードを入力してください。");
const QString kSelectTargets = QStringLiteral("warning: ファイルまたはフォルダを選択してください。");
const QString kInputWords = QStringLiteral("warning: 検索キーワードを入力してください。");

QStringList words(const TForm1& form) { return toList(form.searchWords); }

// Sets all three boxes, so an option not listed is switched off whatever the form started with. An
// empty list gives the "no option" case.
void checkOnly(TForm1& form, const QStringList& options) {
    ui(form).chkText->setChecked(options.contains(QStringLiteral("text")));
    ui(form).chkSheetname->setChecked(options.contains(QStringLiteral("sheet")));
    ui(form).chkFilename->setChecked(options.contains(QStringLiteral("file")));
}

}  // namespace

// Qt Test runs each private slot as a test; one with a partner ending in _data runs once per row
// of that table, and QFETCH reads the row by column name.
class RequestTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ConfigHome> home_;
    // A real target with nothing in it: the search starts and ends without adding a row.
    std::unique_ptr<QTemporaryDir> emptyFolder_;

private slots:
    // Runs before every test function and every data row, so no row sees the folder or
    // configuration of another. The forms are locals of the test functions, so they are built
    // after this and gone before cleanup().
    void init() {
        home_ = std::make_unique<ConfigHome>();
        emptyFolder_ = std::make_unique<QTemporaryDir>();
    }
    void cleanup() {
        emptyFolder_.reset();
        home_.reset();
    }

    // The missing option is reported first and does not end the checks: with no option and a blank
    // keyword two boxes come, kSelectItem and then kInputWords. With the request otherwise
    // complete, the missing option alone still refuses it.
    void refusals_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("boxes");
        // Every row is refused before a search starts, so this path need not exist.
        const QString memo = QStringLiteral("/no/such/folder");
        QTest::newRow("no option, nothing entered") << QStringList{} << QString() << QString()
                                                    << QStringList{kSelectItem, kSelectBoth};
        QTest::newRow("no option, request complete") << QStringList{} << memo << "total" << QStringList{kSelectItem};
        QTest::newRow("no option, blank keyword") << QStringList{} << memo << "   "
                                                  << QStringList{kSelectItem, kInputWords};
        QTest::newRow("no targets") << QStringList{"text"} << QString() << "total" << QStringList{kSelectTargets};
        QTest::newRow("no keyword") << QStringList{"sheet"} << memo << QString() << QStringList{kInputWords};
        QTest::newRow("keyword of blanks and a tab") << QStringList{"file"} << memo << " \t  "
                                                     << QStringList{kInputWords};
        // The memo is not trimmed as the keyword is: three blanks pass as a target, so only the
        // keyword is asked for.
        QTest::newRow("memo of blanks counts as targets") << QStringList{"text"} << "   " << QString()
                                                           << QStringList{kInputWords};
    }

    void refusals() {
        QFETCH(QStringList, options);
        QFETCH(QString, memo);
        QFETCH(QString, keyword);
        QFETCH(QStringList, boxes);
        // Declared before the form, which is given its address, so that it is destroyed after the
        // form.
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        checkOnly(form, options);
        search(form, memo, keyword);
        QCOMPARE(prompts.calls, boxes);
        QVERIFY(!form.worker());
        QVERIFY(!form.progress());
        QVERIFY(ui(form).pnlSearchContainer->isEnabled());
    }

    // The keyword list is replaced by each command, even a refused one: "alpha beta" gives two
    // words, "gamma" then leaves one, and blanks leave none. The last command also lacks targets,
    // hence two boxes from it and four in all.
    void refusedCommandStillRebuildsKeywords() {
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        checkOnly(form, {});
        search(form, QStringLiteral("/no/such/folder"), QStringLiteral("alpha beta"));
        QCOMPARE(words(form), (QStringList{"alpha", "beta"}));
        search(form, QStringLiteral("/no/such/folder"), QStringLiteral("gamma"));
        QCOMPARE(words(form), QStringList{"gamma"});
        search(form, QString(), QStringLiteral("  "));
        QCOMPARE(words(form), QStringList{});
        QCOMPARE(prompts.calls, (QStringList{kSelectItem, kSelectItem, kSelectItem, kSelectBoth}));
    }

    void keywordSplitting_data() {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("blanks") << "  red   green blue " << QStringList{"red", "green", "blue"};
        QTest::newRow("tab") << "red\tgreen" << QStringList{"red", "green"};
        // The blank here is the wide U+3000, which stays part of the keyword, unlike the ASCII
        // blank and the tab.
        QTest::newRow("ideographic blank does not split") << "合計　請求" << QStringList{"合計　請求"};
        QTest::newRow("quoted phrase") << "\"grand total\" vat" << QStringList{"grand total", "vat"};
        // Inside a phrase two quotes stand for one, so "say ""hi""" becomes the single keyword say
        // "hi".
        QTest::newRow("doubled quote in a phrase") << "\"say \"\"hi\"\"\"" << QStringList{"say \"hi\""};
        QTest::newRow("unclosed quote runs to the end") << "vat \"grand total" << QStringList{"vat", "grand total"};
        // A quote opens a phrase only at the start of a word; here it is an ordinary character.
        QTest::newRow("quote inside a word") << "it\"s" << QStringList{"it\"s"};
    }

    void keywordSplitting() {
        QFETCH(QString, keyword);
        QFETCH(QStringList, words);
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        search(form, emptyFolder_->path(), keyword);
        QVERIFY(form.worker());
        QTRY_VERIFY_WITH_TIMEOUT(idle(form), kSearchTimeoutMs);
        // The fetched local hides the helper of the same name, so the helper needs the leading ::.
        QCOMPARE(::words(form), words);
        QCOMPARE(prompts.calls, QStringList{});
    }

    void enterKey_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("memoFilled");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("starts");
        QTest::addColumn<QStringList>("boxes");
        const QString edit = QStringLiteral("edtSearchword"), memo = QStringLiteral("memoFile");
        const QStringList text{"text"};
        // The column is declared int, and Qt Test requires the streamed value to have exactly that
        // type, so the key enumerators are converted.
        const int enter = Qt::Key_Return;
        QTest::newRow("Return in the edit") << edit << enter << true << "total" << text << true << QStringList{};
        QTest::newRow("keypad Enter in the edit") << edit << int(Qt::Key_Enter) << true << "total" << text << true
                                                  << QStringList{};
        QTest::newRow("Return in the memo") << memo << enter << true << "total" << text << true << QStringList{};
        // Enter with an empty memo or a blank keyword does nothing and shows no box, unlike the
        // command itself, which would refuse with one. A missing option is not held back this way
        // and does bring its box.
        QTest::newRow("edit, empty memo") << edit << enter << false << "total" << text << false << QStringList{};
        QTest::newRow("memo, empty memo") << memo << enter << false << "total" << text << false << QStringList{};
        QTest::newRow("edit, blank keyword") << edit << enter << true << "   " << text << false << QStringList{};
        QTest::newRow("another key") << edit << int(Qt::Key_Space) << true << "total" << text << false << QStringList{};
        QTest::newRow("no option: refused with one box") << edit << enter << true << "total" << QStringList{} << false
                                                         << QStringList{kSelectItem};
        QTest::newRow("no option, Return in the result list")
            << "ListView1" << enter << true << "total" << QStringList{} << false << QStringList{kSelectItem};
    }

    void enterKey() {
        QFETCH(QString, control);
        QFETCH(int, key);
        QFETCH(bool, memoFilled);
        QFETCH(QString, keyword);
        QFETCH(QStringList, options);
        QFETCH(bool, starts);
        QFETCH(QStringList, boxes);
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        checkOnly(form, options);
        const QString memo = memoFilled ? emptyFolder_->path() : QString();
        ui(form).memoFile->setPlainText(memo);
        ui(form).edtSearchword->setText(keyword);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto* widget = form.findChild<QWidget*>(control);
        QVERIFY(widget);
        widget->setFocus();
        // Focus arrives through the event loop and only in an active window, so both are waited
        // for before the key is sent.
        QTRY_COMPARE(QApplication::focusWidget(), widget);

        QTest::keyClick(widget, Qt::Key(key));
        // Looked at before any waiting, because Timer1 frees a finished search and its progress
        // window.
        QCOMPARE(bool(form.worker()), starts);
        QCOMPARE(bool(form.progress()), starts);
        // A control that leaves Return unhandled passes it on to the window; the
        // window must not take it a second time there.
        QCOMPARE(prompts.calls, boxes);
        if (!starts) return;
        QCOMPARE(toList(form.memoList), QStringList{memo});
        QTRY_VERIFY_WITH_TIMEOUT(idle(form), kSearchTimeoutMs);
        // The key that started the search must not also reach the memo as a new line.
        QCOMPARE(ui(form).memoFile->toPlainText(), memo);
    }

    // Disabling the request while a search runs takes the keyboard away; typing after
    // the search must go where it went before.
    void keyboardComesBackAfterTheSearch_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("options");
        const QStringList text{"text"};
        QTest::newRow("Enter in the keyword box") << "edtSearchword" << int(Qt::Key_Return) << text;
        QTest::newRow("Enter in the target box") << "memoFile" << int(Qt::Key_Return) << text;
        QTest::newRow("Find! pressed with the space bar") << "btnSearch" << int(Qt::Key_Space) << text;
        QTest::newRow("refused request") << "edtSearchword" << int(Qt::Key_Return) << QStringList{};
    }

    void keyboardComesBackAfterTheSearch() {
        QFETCH(QString, control);
        QFETCH(int, key);
        QFETCH(QStringList, options);
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        // With the timer stopped the progress window stays until Timer1Timer() is called below, so
        // focus can be checked before and after it goes.
        form.Timer1()->stop();
        checkOnly(form, options);
        ui(form).memoFile->setPlainText(emptyFolder_->path());
        ui(form).edtSearchword->setText(QStringLiteral("total"));
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto* widget = form.findChild<QWidget*>(control);
        QVERIFY(widget);
        widget->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), widget);

        QTest::keyClick(widget, Qt::Key(key));
        QCOMPARE(bool(form.worker()), !options.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(idle(form), kSearchTimeoutMs);
        // This is the window's own record of its focus widget, which holds even while another
        // window is active. The application-wide check has to wait until the progress window is
        // gone and this one is active again.
        QCOMPARE(form.focusWidget(), widget);
        form.Timer1Timer();  // the progress window goes
        form.activateWindow();
        QTRY_COMPARE(QApplication::focusWidget(), widget);
    }
};

// Defines main(), so an executable can hold one such test class. The moc file is included after
// the class because Q_OBJECT is used in a .cpp file.
VESKARO_QTEST_MAIN(RequestTest)
#include "request_test.moc"
