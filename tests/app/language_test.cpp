// Switching the language: every caption follows, what the user entered and found
// stays.
#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <functional>

#include "app/qt_translations.h"
#include "tests/app/app_fixture.h"
#include "tests/app/fake_prompts.h"
#include "tests/app/qt_test_main.h"
#include "windows/ProgressUnit.h"

using namespace apptest;

namespace {

// Compares a live form with a table that holds, for each caption, a getter and the text expected
// in both languages. The table is walked before and after a language action is triggered, and an
// empty list of differences means that all captions match. Snapshots of the rows, the option marks
// and the language marks are taken around the same switches to show what must not change and which
// mark must move. Further cases look at the progress window of a search started after a switch and
// at Qt's own buttons. A new form is expected to start in Japanese.
struct Caption {
    const char* what;
    std::function<QString(const TForm1&)> text;
    QString japanese;
    QString english;
};

// The column is captured by value because the returned function is kept in the table long after
// this call has ended.
std::function<QString(const TForm1&)> header(int column) {
    return [column](const TForm1& f) { return ui(f).ListView1->headerItem()->text(column); };
}

// Fits whatever has text(), so menu items, labels and buttons share it; a menu has title() instead
// and needs MENU. The name is pasted in as a member of ui(f), and the widget is looked up anew at
// each call, so one table serves every form.
#define ACTION(name) [](const TForm1& f) { return ui(f).name->text(); }
#define MENU(name) [](const TForm1& f) { return ui(f).name->title(); }

// Built at the first call and shared by the later ones, which is why the getters take the form as
// an argument instead of holding one.
const std::vector<Caption>& captions() {
    static const std::vector<Caption> table = {
        {"File menu", MENU(mbFile), "ファイル(&F)", "File(&F)"},
        {"select files item", ACTION(smFileselect), "ファイルの選択", "Select Files"},
        {"select folder item", ACTION(smFolderselect), "フォルダの選択", "Select Folder"},
        {"quit item", ACTION(smQuit), "終了", "Quit"},
        {"Option menu", MENU(mbOption), "オプション(&O)", "Option(&O)"},
        {"search target menu", MENU(smSearchobject), "検索対象", "Retrieved item"},
        {"text option", ACTION(chkText), "シート内テキスト", "Text"},
        {"sheet name option", ACTION(chkSheetname), "シート名", "Worksheet name"},
        {"file name option", ACTION(chkFilename), "ファイル名", "Book name"},
        {"language menu", MENU(smLanguage), "言語(Language)", "Language(言語)"},
        {"Japanese item", ACTION(chkJapanese), "日本語(Japanese)", "Japanese(日本語)"},
        {"English item", ACTION(chkEnglish), "英語(English)", "English(英語)"},
        {"stay on top item", ACTION(chkAlwaystop), "常に手前に表示", "Stay on Top"},
        {"Help menu", MENU(mbHelp), "ヘルプ(&H)", "Help(&H)"},
        {"uninstall item", ACTION(smUninstall), "アンインストール", "Uninstall"},
        {"version item", ACTION(smVerioninformation), "バージョン情報", "Version Information"},
        {"target label", ACTION(lblFileOrFolder), "ファイル／フォルダ", "Files / folder"},
        {"file button", ACTION(btnFileselect), "ファイルの選択", "Select Files"},
        {"folder button", ACTION(btnFolderselect), "フォルダの選択", "Select Folder"},
        {"keyword label", ACTION(lblSearchKeyword), "検索キーワード", "Search Words"},
        {"search button", ACTION(btnSearch), "検索", "Find!"},
        {"book column", header(0), "名前", "Book"},
        {"sheet column", header(1), "シート", "Sheet"},
        {"size column", header(2), "サイズ", "Size"},
        {"time column", header(3), "更新日", "Update"},
        {"folder column", header(4), "フォルダ", "Folder"},
        {"hit column", header(5), "検索キーワード", "Search Words"},
        {"copy popup item", ACTION(popMnu1_toclipbrd), "検索結果をクリップボードにコピー", "Copy to Clipbord"},
        {"export popup item", ACTION(popMnu1_toExcel), "検索結果をExcelに書き出し", "Export to Excel book"},
        {"progress caption", [](const TForm1& f) { return f.progressCaption; }, "処理中", "Processing..."},
        {"window title", [](const TForm1& f) { return f.windowTitle(); }, "Veskaro for Excel", "Veskaro for Excel"},
    };
    return table;
}

#undef ACTION
#undef MENU

// Every caption that differs from the language's table, as "what: shown != expected".
QStringList wrongCaptions(const TForm1& form, bool english) {
    QStringList wrong;
    for (const Caption& c : captions()) {
        const QString expected = english ? c.english : c.japanese;
        const QString shown = c.text(form);
        // One arg call with all three values fills the places in a single pass, so a percent sign
        // inside a caption is not taken for another place. A quit item left in Japanese would read
        // "quit item: 終了 != Quit".
        if (shown != expected) wrong << QStringLiteral("%1: %2 != %3").arg(c.what, shown, expected);
    }
    return wrong;
}

// The order is text, sheet name, file name; the expected lists in the cases rely on it.
QList<bool> optionMarks(const TForm1& form) {
    return {ui(form).chkText->isChecked(), ui(form).chkSheetname->isChecked(), ui(form).chkFilename->isChecked()};
}

// Japanese comes first, so {true, false} means that Japanese alone is marked.
QList<bool> languageMarks(const TForm1& form) {
    return {ui(form).chkJapanese->isChecked(), ui(form).chkEnglish->isChecked()};
}

// Copies the texts, not the items, so two snapshots are equal when the content is, even if the
// list was filled again in between.
QList<QStringList> allRows(const TForm1& form) {
    QList<QStringList> rows;
    for (int row = 0; row < ui(form).ListView1->topLevelItemCount(); ++row) rows << rowTexts(form, row);
    return rows;
}

}  // namespace

class LanguageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ConfigHome> home_;
    std::unique_ptr<QTemporaryDir> dir_;

private slots:
    void init() {
        home_ = std::make_unique<ConfigHome>();
        dir_ = std::make_unique<QTemporaryDir>();
    }
    // The forms are locals of the cases and are gone by now, so none is still using the folder or
    // the ConfigHome when they are removed.
    void cleanup() {
        dir_.reset();
        home_.reset();
    }

    void switchChangesEveryCaptionAndKeepsRowsAndOptions() {
        QVERIFY(writeBook(dir_->path() + "/a.xlsx", "Invoice", "Grand total"));
        QVERIFY(writeBook(dir_->path() + "/b.xlsx", "Budget", "Total"));
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        search(form, dir_->path(), QStringLiteral("total"));
        QTRY_VERIFY_WITH_TIMEOUT(idle(form), kSearchTimeoutMs);
        const QList<QStringList> rows = allRows(form);
        QCOMPARE(rows.size(), 2);
        // Only this option is set here; text on and file name off, as expected below, are what the
        // form already has.
        ui(form).chkSheetname->setChecked(true);
        const QList<bool> options{true, true, false};
        QCOMPARE(optionMarks(form), options);
        QCOMPARE(wrongCaptions(form, false), QStringList{});
        // The outer parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(languageMarks(form), (QList<bool>{true, false}));

        ui(form).chkEnglish->trigger();
        QCOMPARE(wrongCaptions(form, true), QStringList{});
        QCOMPARE(languageMarks(form), (QList<bool>{false, true}));
        // The setting holds 2 for English and 1 for Japanese.
        QCOMPARE(settings.lang, 2);
        // Column 2 is the size column, whose right alignment has to survive the change of its
        // header text.
        QCOMPARE(ui(form).ListView1->headerItem()->textAlignment(2), int(Qt::AlignRight | Qt::AlignVCenter));
        QCOMPARE(allRows(form), rows);
        QCOMPARE(optionMarks(form), options);
        QVERIFY(form.popupAttached());

        // Choosing the language already chosen keeps its mark.
        ui(form).chkEnglish->trigger();
        // Triggering a checkable action flips its mark first. Unless a handler or an exclusive
        // group put it back, this second trigger would leave {false, false}.
        QCOMPARE(languageMarks(form), (QList<bool>{false, true}));

        ui(form).chkJapanese->trigger();
        QCOMPARE(wrongCaptions(form, false), QStringList{});
        QCOMPARE(languageMarks(form), (QList<bool>{true, false}));
        QCOMPARE(settings.lang, 1);
        QCOMPARE(allRows(form), rows);
        QCOMPARE(optionMarks(form), options);
        QCOMPARE(prompts.calls, QStringList{});
    }

    void nextSearchUsesTheNewProgressCaption() {
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        ui(form).chkEnglish->trigger();
        search(form, dir_->path(), QStringLiteral("total"));
        // Looked at straight after the search is started, before the wait for idle below. The
        // check also guards the pointer, which the next lines dereference.
        QVERIFY(form.progress());
        QCOMPARE(form.progress()->windowTitle(), QStringLiteral("Processing..."));
        QCOMPARE(form.progress()->CancelButton()->accessibleName(), QStringLiteral("Cancel"));
        // Lets the search end before the form is destroyed at the end of the case.
        QTRY_VERIFY_WITH_TIMEOUT(idle(form), kSearchTimeoutMs);
    }

    // Qt's own texts follow the interface: the standard buttons of a box open across
    // the switch and of one made after it.
    void standardButtonsFollowTheLanguage() {
        // Checked first because without the catalogue the buttons would have no Japanese texts,
        // and the comparisons below would fail without naming the cause.
        const QString catalogue = QtTranslationsFolder() + QLatin1Char('/') + QtJapaneseCatalogue() + ".qm";
        QVERIFY2(QFile::exists(catalogue),
                 qPrintable(catalogue + " is missing: install qt6-translations-l10n (scripts/install-deps.sh)"));
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        // This box is a child of the form while the button box below has no parent, so both kinds
        // of widget have to follow the switch.
        QMessageBox box(QMessageBox::Information, "t", "x", QMessageBox::Ok | QMessageBox::Cancel, &form);
        QDialogButtonBox buttons(QDialogButtonBox::Open | QDialogButtonBox::Cancel);
        // Reads the texts afresh at each call. The box named later is built inside, so it is made
        // under the language in force at that moment, while the other two live through the
        // switches.
        const auto shown = [&] {
            QMessageBox later(QMessageBox::Information, "t", "x", QMessageBox::Cancel);
            return QStringList{box.button(QMessageBox::Cancel)->text(), buttons.button(QDialogButtonBox::Cancel)->text(),
                               buttons.button(QDialogButtonBox::Open)->text(), later.button(QMessageBox::Cancel)->text()};
        };
        const QStringList japanese = shown();
        QVERIFY2(japanese.first().contains(QStringLiteral("キャンセル")), qPrintable(japanese.join(", ")));
        // Three Latin letters in a row betray an untranslated word: "Open" would be caught, while
        // a single shortcut letter such as the one in "(&C)" passes.
        QCOMPARE(japanese.filter(QRegularExpression("[A-Za-z]{3}")), QStringList{});

        // Widgets hear of the change through a posted LanguageChange event.
        ui(form).chkEnglish->trigger();
        // The comparison is repeated while events are processed, and shown() runs again at each
        // try; a single comparison could come before the event is delivered.
        QTRY_COMPARE(shown(), (QStringList{"Cancel", "Cancel", "Open", "Cancel"}));

        ui(form).chkJapanese->trigger();
        QTRY_COMPARE(shown(), japanese);
        QCOMPARE(prompts.calls, QStringList{});
    }
};

VESKARO_QTEST_MAIN(LanguageTest)
#include "language_test.moc"
