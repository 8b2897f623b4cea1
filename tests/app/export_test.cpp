// Exporting the result list: a new workbook holding the list as it is shown, handed
// to the viewer; an empty list does nothing; what fails shows its box.
#include <QDir>
#include <QFile>
#include <QTreeWidget>

#include "automation/excel/application.h"
#include "tests/app/app_fixture.h"
#include "tests/app/fake_prompts.h"
#include "tests/app/qt_test_main.h"
#include "tests/support/package_look.h"
#include "tests/support/scoped_environment.h"

// QTest::addColumn and QFETCH carry the factory in a QVariant, which needs the type declared to
// Qt's meta-type system.
Q_DECLARE_METATYPE(veskaro::worker::ApplicationFactory)

using namespace apptest;
using veskaro::automation::Application;
using veskaro::automation::EOleSysError;

namespace {

// Takes raw bytes, so a test can pass a name that is not valid UTF-8. The update time is the same
// for every row.
veskaro::worker::TsearchResult result(const char* book, const char* sheet, int size, const char* folder,
                                      const char* words) {
    veskaro::worker::TsearchResult r;
    r.book = book;
    r.sheet = sheet;
    r.size = size;
    r.update = "2024/01/02 03:04:05";
    r.path = folder;
    r.hitwords = words;
    return r;
}

// An engine whose viewer fails with an error of its own, not for want of a viewer.
veskaro::worker::ApplicationFactory refusingViewer() {
    // The engine is a real one and only its viewer starter throws. The starter also checks the
    // cursor: without the hourglass it throws a different message, and the row expecting "the
    // desktop refused the file" fails.
    return [] {
        auto app = Application::Create();
        app->setViewerStarter([](const auto&, const std::string&) -> bool {
            const QCursor* cursor = QApplication::overrideCursor();
            if (!cursor || cursor->shape() != Qt::WaitCursor) throw EOleSysError("no hourglass while exporting");
            throw EOleSysError("the desktop refused the file");
        });
        return app;
    };
}

}  // namespace

class ExportTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ConfigHome> home_;
    // Holds the viewer's script and record beside the tmp folder, not in it, so shownFolders()
    // does not count them.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<veskaro::fixtures::ScopedEnvironment> environment_;
    QString temp_;  // the system's temporary folder while a test runs
    std::unique_ptr<RecordingViewer> viewer_;

    QStringList shownFolders() const { return QDir(temp_).entryList(QDir::Dirs | QDir::NoDotAndDotDot); }

    // Two rows, then sorted by book name and the new first row's book renamed in
    // place: the export must follow the list as shown, not the results as found.
    static void fillList(TForm1& form) {
        // Sorting puts a-second.xlsx above b-first.xlsx, then the top row becomes "edited
        // 請求.xlsx". That name would sort below b-first.xlsx, so an export that sorted again, or
        // went back to the results, would give other rows.
        form.AddResultRow(result("b-first.xlsx", "Invoice", 8123, "/data/x/", "total"));
        form.AddResultRow(result("a-second.xlsx", "請求", 99, "/data/sub folder/", "[total]"));
        ui(form).ListView1->sortItems(0, Qt::AscendingOrder);
        ui(form).ListView1->topLevelItem(0)->setText(0, QStringLiteral("edited 請求.xlsx"));
    }

private slots:
    void init() {
        // Both temporary folders are made before TMPDIR is changed; made later, they would lie
        // inside temp_ and be counted as exports.
        home_ = std::make_unique<ConfigHome>();
        dir_ = std::make_unique<QTemporaryDir>();
        temp_ = dir_->path() + QStringLiteral("/tmp");
        QVERIFY(QDir().mkpath(temp_));
        viewer_ = std::make_unique<RecordingViewer>(dir_->path());
        environment_ = std::make_unique<veskaro::fixtures::ScopedEnvironment>();
        environment_->set("TMPDIR", temp_.toStdString());
        // Keeps a viewer named in the surrounding environment out of the tests; each test sets its
        // own where it needs one.
        environment_->set("VESKARO_VIEWER", std::nullopt);
    }

    void cleanup() {
        // The environment goes back first, so TMPDIR does not name a folder that is already
        // removed.
        environment_.reset();
        dir_.reset();
        home_.reset();
    }

    void exportWritesTheListAsShownAndHandsItToTheViewer_data() {
        QTest::addColumn<bool>("throughSettings");
        QTest::newRow("viewer named in the environment") << false;
        QTest::newRow("viewer named in the settings") << true;
    }

    void exportWritesTheListAsShownAndHandsItToTheViewer() {
        QFETCH(bool, throughSettings);
        const QString viewer = viewer_->program();
        // The settings file is written by hand, before the form is made, because writeLang() would
        // leave no viewer key in it.
        if (throughSettings) {
            QDir().mkpath(home_->organisationFolder());
            QFile settingsFile(home_->settingsFile());
            QVERIFY(settingsFile.open(QIODevice::WriteOnly));
            settingsFile.write(QStringLiteral("[General]\nlang=2\nviewer=%1\n").arg(viewer).toUtf8());
        } else {
            environment_->set("VESKARO_VIEWER", viewer.toStdString());
        }
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        fillList(form);
        const QStringList rows[] = {rowTexts(form, 0), rowTexts(form, 1)};
        QCOMPARE(rows[0][0], QStringLiteral("edited 請求.xlsx"));
        QCOMPARE(rows[1][0], QStringLiteral("b-first.xlsx"));

        // Triggering a disabled action does nothing, so this check tells a disabled menu item from
        // an export that failed.
        QVERIFY(ui(form).popMnu1_toExcel->isEnabled());
        ui(form).popMnu1_toExcel->trigger();
        QCOMPARE(prompts.calls, QStringList{});
        QCOMPARE(QApplication::overrideCursor(), nullptr);

        const QStringList folders = shownFolders();
        QCOMPARE(folders.size(), 1);
        const QString path = temp_ + QLatin1Char('/') + folders[0] + QStringLiteral("/Book1.xlsx");
        QVERIFY(QFile::exists(path));
        // The leading "1" is the argument count: the viewer got the workbook's URL as a single
        // argument.
        QCOMPARE(viewer_->recorded(), (QStringList{QStringLiteral("1"), QStringLiteral("file://") + path}));

        // The engine reads back every text as the list shows it, from A1 on.
        auto reader = Application::Create();
        auto& sheet = reader->WorkBooks().Open(path.toStdString()).WorkSheets(1);
        for (int r = 1; r <= 2; ++r)
            for (int c = 1; c <= 6; ++c)
                QCOMPARE(QString::fromStdString(sheet.Cells(r, c).Value()), rows[r - 1][c - 1]);

        const auto look = veskaro::fixtures::lookAtFirstSheet(path.toStdString());
        QCOMPARE(QString::fromStdString(look.error), QString());
        QCOMPARE(int(look.cells.size()), 12);  // two rows of six: no header row
        for (const auto& [ref, cell] : look.cells) {
            // The first letter is enough, as six columns end at F. C and D are expected in the
            // General format and the other four as text, "@".
            const bool text = ref[0] != 'C' && ref[0] != 'D';
            QVERIFY2(cell.numberFormat == (text ? "@" : "General"), ref.c_str());
            QVERIFY2(cell.fontSize == 9, ref.c_str());
        }
        QVERIFY(look.tabSelected);
        QCOMPARE(QString::fromStdString(look.activeCell), QStringLiteral("A1"));
        QCOMPARE(QString::fromStdString(look.selection), QStringLiteral("A1"));
    }

    // A cell holds a tab or a line break as it is, and a name that is not UTF-8 as
    // the list shows it: each row stays one row of six cells.
    void oddNamesStayInTheirCells() {
        environment_->set("VESKARO_VIEWER", viewer_->program().toStdString());
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        // The lone byte E9 is not valid UTF-8 and is shown as U+FFFD. The tabs and the line break
        // would split the row if it were passed on as delimited text.
        form.AddResultRow(result("caf\xe9.xlsx", "tab\there\nline", 1, "/data/in\tfolder/", "total"));
        const QStringList shown = rowTexts(form, 0);
        QCOMPARE(shown[0], QStringLiteral("caf\uFFFD.xlsx"));
        ui(form).popMnu1_toExcel->trigger();
        QCOMPARE(prompts.calls, QStringList{});
        const QStringList folders = shownFolders();
        QCOMPARE(folders.size(), 1);
        const QString path = temp_ + QLatin1Char('/') + folders[0] + QStringLiteral("/Book1.xlsx");
        // ran() looks once without waiting; if the record is not there yet, recorded() waits for
        // it.
        QVERIFY(viewer_->ran() || !viewer_->recorded().isEmpty());
        auto reader = Application::Create();
        auto& sheet = reader->WorkBooks().Open(path.toStdString()).WorkSheets(1);
        for (int c = 1; c <= 6; ++c) QCOMPARE(QString::fromStdString(sheet.Cells(1, c).Value()), shown[c - 1]);
        // An empty second row shows that the line break did not start a new one.
        QCOMPARE(QString::fromStdString(sheet.Cells(2, 1).Value()), QString());
    }

    void emptyListDoesNothing() {
        environment_->set("VESKARO_VIEWER", viewer_->program().toStdString());
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        // Calls the handler directly, so it meets the empty list whatever the state of the menu
        // item.
        form.popMnu1_toExcelClick();
        QCOMPARE(prompts.calls, QStringList{});
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QCOMPARE(shownFolders(), QStringList{});
        // Gives a viewer started in the background time to leave its record; without the wait,
        // ran() could be false too early.
        QTest::qWait(200);
        QVERIFY(!viewer_->ran());
    }

    // An empty engine leaves the form its default one, and an empty viewer leaves the variable as
    // init() set it. "row 7" is a placeholder that the test replaces.
    void failuresShowTheirBox_data() {
        QTest::addColumn<veskaro::worker::ApplicationFactory>("engine");
        QTest::addColumn<QString>("viewer");
        QTest::addColumn<QString>("box");
        QTest::newRow("engine cannot start") << noEngine() << QString() << QStringLiteral("plain: row 7");
        QTest::newRow("no engine object") << nullEngine() << QString() << QStringLiteral("plain: row 7");
        QTest::newRow("viewer cannot start") << veskaro::worker::ApplicationFactory()
                                             << QStringLiteral("/nonexistent/viewer") << QStringLiteral("plain: row 7");
        QTest::newRow("showing fails otherwise")
            << refusingViewer() << QStringLiteral("some-viewer")
            << QStringLiteral("error: the desktop refused the file");
    }

    void failuresShowTheirBox() {
        QFETCH(veskaro::worker::ApplicationFactory, engine);
        QFETCH(QString, viewer);
        QFETCH(QString, box);
        if (!viewer.isEmpty()) environment_->set("VESKARO_VIEWER", viewer.toStdString());
        FakePrompts prompts;
        TForm1 form({}, &prompts, engine);
        fillList(form);
        prompts.calls.clear();  // what the start-up said of the engine
        ui(form).popMnu1_toExcel->trigger();
        // The text of row 7 depends on the form's language, so it is filled in only once the form
        // exists. An expected box without "row 7" stays as it is. The copy is needed because
        // replace() changes the string in place.
        QCOMPARE(prompts.calls, QStringList{QString(box).replace(QStringLiteral("row 7"), form.lang.value(7))});
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        // A failed export leaves no folder behind, even when it failed only at showing the
        // workbook.
        QCOMPARE(shownFolders(), QStringList{});
    }
};

VESKARO_QTEST_MAIN(ExportTest)
#include "export_test.moc"
