// Opening a hit: a double-click hands the row's workbook to the viewer at the found
// cell, the shape or the note, each through its jump mark; what cannot be opened is
// said, and a double-click that reaches no row does nothing.
#include <QDir>
#include <QFile>
#include <QTreeWidget>

#include "automation/excel/application.h"
#include "tests/app/app_fixture.h"
#include "tests/app/fake_prompts.h"
#include "tests/app/qt_test_main.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/xlsx_fixture.h"

using namespace apptest;
using veskaro::fixtures::XlsxFixture;

namespace {

veskaro::worker::TsearchResult result(const std::string& book, const std::string& sheet, const std::string& folder,
                                      const std::string& words) {
    return {book, sheet, 1, "2024/01/02 03:04:05", folder, words};
}

// The bottom-right cell of the first shape of a sheet, as the engine reads it.
std::string shapeCell(const QString& path, const std::string& sheet) {
    auto app = veskaro::automation::Application::Create();
    auto& book = app->WorkBooks().Open(path.toStdString());
    const auto shapes = book.WorkSheets(sheet).shapes();
    const auto& entry = shapes.item(1)->entry();
    return veskaro::automation::viewer::CellJumpMark(sheet, entry.bottomRow, entry.rightColumn);
}

}  // namespace

class OpenHitTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ConfigHome> home_;
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<veskaro::fixtures::ScopedEnvironment> environment_;
    std::unique_ptr<RecordingViewer> viewer_;
    QString folder_;

    QStringList recorded(int waitMs = 20000) { return viewer_->recorded(waitMs); }

    QString url(const QString& book, const QString& mark = {}) const {
        return QString::fromStdString(veskaro::automation::viewer::FileUrl((folder_ + book).toStdString(), mark.toStdString()));
    }

    // Selects row `row` and double-clicks it as the user would.
    static void doubleClick(TForm1& form, int row) {
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTreeWidget* list = ui(form).ListView1;
        QTreeWidgetItem* item = list->topLevelItem(row);
        list->setCurrentItem(item);
        const QRect at = list->visualItemRect(item);
        // A double-click is a press, a release and a second press that arrives as one.
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at.center());
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at.center());
    }

private slots:
    void init() {
        home_ = std::make_unique<ConfigHome>();
        dir_ = std::make_unique<QTemporaryDir>();
        environment_ = std::make_unique<veskaro::fixtures::ScopedEnvironment>();
        folder_ = dir_->path() + QStringLiteral("/books/");
        QVERIFY(QDir().mkpath(folder_));
        XlsxFixture book;
        book.sheet("Data").text("A1", "nothing").text("C5", "Grand TOTAL")
            .sheet("Bob's list").text("B2", "total here")
            .sheet("Boxes").textBox("C3", "the total in a box")
            .sheet("Notes").text("A1", "x").comment("D4", "total in a note");
        QVERIFY(book.save((folder_ + "book.xlsx").toStdString()));
        XlsxFixture twice;
        twice.sheet("One").textBox("B2", "first box").sheet("Two").textBox("E8", "the total box");
        QVERIFY(twice.save((folder_ + "twice.xlsx").toStdString()));
        viewer_ = std::make_unique<RecordingViewer>(dir_->path());
        environment_->set("VESKARO_VIEWER", viewer_->program().toStdString());
    }
    void cleanup() {
        environment_.reset();
        dir_.reset();
        home_.reset();
    }

    void eachHitOpensAtItsPlace_data() {
        QTest::addColumn<QString>("book");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("mark");
        QTest::newRow("cell") << "book.xlsx" << "Data " << "total " << "Data.C5";
        QTest::newRow("sheet name with a blank and an apostrophe") << "book.xlsx" << "Bob's list " << "total "
                                                                   << "'Bob''s list'.B2";
        QTest::newRow("shape with a name of its own") << "book.xlsx" << "Boxes " << "[total] " << "TextBox 1";
        // "*": the cell under the shape's corner, as the engine reads it.
        QTest::newRow("shape whose name repeats") << "twice.xlsx" << "Two " << "[total] " << "*";
        QTest::newRow("note") << "book.xlsx" << "Notes " << "[total] " << "Notes.D4";
        QTest::newRow("file name") << "book.xlsx" << " " << "book[total]" << "";
    }
    void eachHitOpensAtItsPlace() {
        QFETCH(QString, book);
        QFETCH(QString, sheet);
        QFETCH(QString, words);
        QFETCH(QString, mark);
        if (mark == "*") mark = QString::fromStdString(shapeCell(folder_ + book, sheet.trimmed().toStdString()));
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        form.searchWords = {"total"};
        form.AddResultRow(result(book.toStdString(), sheet.toStdString(), folder_.toStdString(), words.toStdString()));
        doubleClick(form, 0);
        QCOMPARE(recorded(), (QStringList{"1", url(book, mark)}));
        QCOMPARE(prompts.calls, QStringList{});
    }

    void withoutKeywordsTheSheetIsShownAlone() {
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        form.AddResultRow(result("book.xlsx", "Data ", folder_.toStdString(), "total "));
        doubleClick(form, 0);
        QCOMPARE(recorded(), (QStringList{"1", url("book.xlsx", "Data.A1")}));
    }

    void deletedWorkbookIsSaidAndNothingShown() {
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        form.searchWords = {"total"};
        form.AddResultRow(result("gone.xlsx", "Data ", folder_.toStdString(), "total "));
        doubleClick(form, 0);
        QCOMPARE(prompts.calls, QStringList{"plain: " + folder_ + "gone.xlsx" + form.lang.value(8)});
        QCOMPARE(recorded(1000), QStringList{});
    }

    void doubleClickBelowTheRowsDoesNothing() {
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        form.resize(600, 400);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.searchWords = {"total"};
        form.AddResultRow(result("book.xlsx", "Data ", folder_.toStdString(), "total "));
        QTreeWidget* list = ui(form).ListView1;
        const QPoint below(10, list->viewport()->height() - 5);
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, below);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, below);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, below);
        QCOMPARE(recorded(1000), QStringList{});
        QCOMPARE(prompts.calls, QStringList{});
    }

    void noViewerIsSaid() {
        environment_->set("VESKARO_VIEWER", (dir_->path() + "/missing-viewer").toStdString());
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        form.searchWords = {"total"};
        form.AddResultRow(result("book.xlsx", "Data ", folder_.toStdString(), "total "));
        doubleClick(form, 0);
        QCOMPARE(prompts.calls, QStringList{"plain: " + form.lang.value(7)});
    }
};

VESKARO_QTEST_MAIN(OpenHitTest)
#include "opening_test.moc"
