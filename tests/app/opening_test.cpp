// Opening a hit: a double-click hands the row's workbook to the viewer at the found
// cell, the shape or the note, each through its jump mark, read from the row's facts
// (or, for a row without places, found again by its label); what cannot be opened is
// said, and a double-click that reaches no row does nothing.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMap>
#include <QFile>
#include <QTreeWidget>
#include <filesystem>

#include "automation/excel/application.h"
#include "tests/app/app_fixture.h"
#include "tests/app/fake_prompts.h"
#include "tests/app/qt_test_main.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/xlsx_fixture.h"

using namespace apptest;
using veskaro::fixtures::XlsxFixture;
using veskaro::worker::HitLocation;
using veskaro::worker::HitPlace;

namespace {

// Sheets whose names end or begin with a blank that is no ASCII blank.
const std::string kIdeographicData = "Data\u3000";
const std::string kNoBreakMemo = "\u00A0Memo";

veskaro::worker::TsearchResult result(const std::string& book, const std::string& sheet, const std::string& folder,
                                      const std::string& words) {
    veskaro::worker::TsearchResult r;
    r.book = book;
    r.sheet = sheet;
    r.size = 1;
    r.update = "2024/01/02 03:04:05";
    r.path = folder;
    r.hitwords = words;
    return r;
}

// The first shape of a sheet as the engine reads it: where the run would record it,
// and the jump mark of the cell under its corner.
struct FirstShape {
    HitLocation at;
    std::string cellMark;
};

FirstShape firstShape(const QString& path, const std::string& sheet, const std::string& keyword) {
    auto app = veskaro::automation::Application::Create();
    auto& book = app->WorkBooks().Open(path.toStdString());
    auto& worksheet = book.WorkSheets(sheet);
    const auto shapes = worksheet.shapes();
    const auto shape = shapes.item(1);
    std::string address = shape->bottomRightCell().Address();
    std::erase(address, '$');
    const auto& entry = shape->entry();
    return {{keyword, HitPlace::Shape, address, shape->Name()},
            veskaro::automation::viewer::CellJumpMark(sheet, entry.bottomRow, entry.rightColumn)};
}

HitLocation named(HitPlace in, const std::string& address = {}, const std::string& text = {}) {
    return {"total", in, address, text};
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
        XlsxFixture spaces;
        spaces.sheet("Data").text("A1", "no keyword here")
            .sheet(kIdeographicData).text("C5", "the total")
            .sheet(kNoBreakMemo).text("A1", "memo").textBox("D6", "total in a box")
            .sheet("Memo").text("A1", "nothing");
        QVERIFY(spaces.save((folder_ + "spaces.xlsx").toStdString()));
        viewer_ = std::make_unique<RecordingViewer>(dir_->path());
        environment_->set("VESKARO_VIEWER", viewer_->program().toStdString());
    }
    void cleanup() {
        environment_.reset();
        dir_.reset();
        home_.reset();
    }

    // A row that carries no places (a feed that does not record them) is opened by
    // its label: the keyword box's first keyword in the cells, or in the shapes when
    // the label begins with "[".
    void rowsWithoutPlacesOpenByTheirLabel_data() {
        QTest::addColumn<QString>("book");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("mark");
        QTest::newRow("cell") << "book.xlsx" << "Data" << "total " << "Data.C5";
        QTest::newRow("sheet name with a blank and an apostrophe") << "book.xlsx" << "Bob's list" << "total "
                                                                   << "'Bob''s list'.B2";
        QTest::newRow("shape with a name of its own") << "book.xlsx" << "Boxes" << "[total] " << "TextBox 1";
        // "*": the cell under the shape's corner, as the engine reads it.
        QTest::newRow("shape whose name repeats") << "twice.xlsx" << "Two" << "[total] " << "*";
        QTest::newRow("note") << "book.xlsx" << "Notes" << "[total] " << "Notes.D4";
        QTest::newRow("file name") << "book.xlsx" << "" << "book[total]" << "";
        QTest::newRow("sheet named with U+3000")
            << "spaces.xlsx" << QString::fromStdString(kIdeographicData) << "total "
            << QString::fromStdString(veskaro::automation::viewer::CellJumpMark(kIdeographicData, 5, 3));
        QTest::newRow("sheet named with U+00A0") << "spaces.xlsx" << QString::fromStdString(kNoBreakMemo)
                                                 << "[total] " << "TextBox 1";
    }
    void rowsWithoutPlacesOpenByTheirLabel() {
        QFETCH(QString, book);
        QFETCH(QString, sheet);
        QFETCH(QString, words);
        QFETCH(QString, mark);
        if (mark == "*") mark = QString::fromStdString(firstShape(folder_ + book, sheet.toStdString(), "").cellMark);
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        form.searchWords = {"total"};
        form.AddResultRow(result(book.toStdString(), sheet.toStdString(), folder_.toStdString(), words.toStdString()));
        doubleClick(form, 0);
        QCOMPARE(recorded(), (QStringList{"1", url(book, mark)}));
        QCOMPARE(prompts.calls, QStringList{});
    }

    // The row's facts say where: the keyword box (which now holds another word) is
    // not consulted, and sheet names are taken exactly as found.
    void factsSayWhereToOpen_data() {
        QTest::addColumn<QString>("book");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("place");  // cell, shape, note, sheet name, file name
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("mark");   // "*": the cell under the shape's corner
        QTest::newRow("cell") << "book.xlsx" << "Data" << "total " << "cell" << "C5" << "Data.C5";
        QTest::newRow("cell on a sheet named with U+3000")
            << "spaces.xlsx" << QString::fromStdString(kIdeographicData) << "total " << "cell" << "C5"
            << QString::fromStdString(veskaro::automation::viewer::CellJumpMark(kIdeographicData, 5, 3));
        QTest::newRow("shape on a sheet named with U+00A0")
            << "spaces.xlsx" << QString::fromStdString(kNoBreakMemo) << "[total] " << "shape" << "" << "TextBox 1";
        QTest::newRow("shape with a name of its own") << "book.xlsx" << "Boxes" << "[total] " << "shape" << ""
                                                      << "TextBox 1";
        QTest::newRow("shape whose name repeats") << "twice.xlsx" << "Two" << "[total] " << "shape" << "" << "*";
        QTest::newRow("note") << "book.xlsx" << "Notes" << "[total] " << "note" << "D4" << "Notes.D4";
        // A sheet-name hit looks for the keyword among the cells, as a label that
        // begins with "sheet[" does.
        QTest::newRow("sheet name") << "book.xlsx" << "Bob's list" << "sheet[total] " << "sheet name" << ""
                                    << "'Bob''s list'.B2";
        QTest::newRow("file name") << "book.xlsx" << "" << "book[total]" << "file name" << "" << "";
    }
    void factsSayWhereToOpen() {
        QFETCH(QString, book);
        QFETCH(QString, sheet);
        QFETCH(QString, words);
        QFETCH(QString, place);
        QFETCH(QString, address);
        QFETCH(QString, mark);
        auto row = result(book.toStdString(), sheet.toStdString(), folder_.toStdString(), words.toStdString());
        row.fullPath = (folder_ + book).toStdString();
        if (place == "shape") {
            const FirstShape shape = firstShape(folder_ + book, sheet.toStdString(), "total");
            row.where = {shape.at};
            if (mark == "*") mark = QString::fromStdString(shape.cellMark);
        } else {
            const HitPlace in = place == "cell"         ? HitPlace::Cell
                                : place == "note"       ? HitPlace::Note
                                : place == "sheet name" ? HitPlace::SheetName
                                                        : HitPlace::FileName;
            row.where = {named(in, address.toStdString())};
        }
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        form.searchWords = {"nowhere"};
        form.AddResultRow(row);
        doubleClick(form, 0);
        QCOMPARE(recorded(), (QStringList{"1", url(book, mark)}));
        QCOMPARE(prompts.calls, QStringList{});
    }

    // The first keyword's place is opened even when a later keyword made the label
    // begin otherwise, and a shape that has gone since the search leaves its cell.
    void firstKeywordsPlaceWins() {
        auto row = result("book.xlsx", "Data", folder_.toStdString(), "other total ");
        row.where = {{"total", HitPlace::SheetName, "", ""}, {"other", HitPlace::Cell, "A1", "nothing"},
                     {"total", HitPlace::Cell, "C5", "Grand TOTAL"}};
        auto gone = result("book.xlsx", "Data", folder_.toStdString(), "[total] ");
        gone.where = {{"total", HitPlace::Shape, "B7", "TextBox 9"}};
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        form.AddResultRow(row);
        form.AddResultRow(gone);
        doubleClick(form, 0);
        QCOMPARE(recorded(), (QStringList{"1", url("book.xlsx", "Data.C5")}));
        doubleClick(form, 1);
        QCOMPARE(recorded(), (QStringList{"1", url("book.xlsx", "Data.B7")}));
    }

    // Found by a search: hits on sheets whose names hold U+3000 or U+00A0 at an end
    // open there, not on the sheet the workbook was saved at.
    void searchedHitsOnSheetsNamedWithUnicodeBlanksOpenThere() {
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        search(form, folder_ + "spaces.xlsx", QStringLiteral("total"));
        QTRY_VERIFY_WITH_TIMEOUT(idle(form), kSearchTimeoutMs);
        QCOMPARE(ui(form).ListView1->topLevelItemCount(), 2);
        QMap<QString, QString> marks;
        marks[QString::fromStdString(kIdeographicData + " ")] =
            QString::fromStdString(veskaro::automation::viewer::CellJumpMark(kIdeographicData, 5, 3));
        marks[QString::fromStdString(kNoBreakMemo + " ")] = QStringLiteral("TextBox 1");
        for (int row = 0; row < 2; ++row) {
            const QString sheet = rowTexts(form, row).value(1);
            QVERIFY2(marks.contains(sheet), qPrintable(sheet));
            doubleClick(form, row);
            QCOMPARE(recorded(), (QStringList{"1", url("spaces.xlsx", marks[sheet])}));
        }
        QCOMPARE(prompts.calls, QStringList{});
    }

    // A file name that is not UTF-8 is shown with U+FFFD; the row keeps the file's
    // own bytes, by which it opens, and it copies as shown.
    void nameThatIsNotUtf8OpensByItsBytes() {
        const QString odd = dir_->path() + QStringLiteral("/odd");
        QVERIFY(QDir().mkpath(odd));
        const std::string file = odd.toStdString() + "/caf\xe9.xlsx";
        XlsxFixture book;
        book.sheet("Data").text("A1", "nothing").text("C5", "the total");
        QVERIFY(book.save(std::filesystem::path(file)));
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        search(form, odd, QStringLiteral("total"));
        QTRY_VERIFY_WITH_TIMEOUT(idle(form), kSearchTimeoutMs);
        QCOMPARE(ui(form).ListView1->topLevelItemCount(), 1);
        QCOMPARE(rowTexts(form, 0).value(0), QStringLiteral("caf\uFFFD.xlsx"));
        doubleClick(form, 0);
        const QString opened = QString::fromStdString(veskaro::automation::viewer::FileUrl(file, "Data.C5"));
        QCOMPARE(recorded(), (QStringList{"1", opened}));
        // Renamed in place and then back to the name shown: the found file again.
        QTreeWidgetItem* item = ui(form).ListView1->topLevelItem(0);
        const QString shown = item->text(0);
        item->setText(0, QStringLiteral("other.xlsx"));
        item->setText(0, shown);
        doubleClick(form, 0);
        QCOMPARE(recorded(), (QStringList{"1", opened}));
        QCOMPARE(prompts.calls, QStringList{});
        form.popMnu1_toclipbrdClick();
        QVERIFY(QApplication::clipboard()->text().startsWith(QStringLiteral("caf\uFFFD.xlsx\tData \t")));
    }

    // A renamed book opens by its new name in the folder it was found in.
    void renamedBookOpensItsNewName() {
        QVERIFY(QFile::copy(folder_ + "book.xlsx", folder_ + "renamed.xlsx"));
        auto row = result("book.xlsx", "Data", folder_.toStdString(), "total ");
        row.fullPath = (folder_ + "book.xlsx").toStdString();
        row.where = {named(HitPlace::Cell, "C5")};
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        form.AddResultRow(row);
        ui(form).ListView1->topLevelItem(0)->setText(0, QStringLiteral("renamed.xlsx"));
        doubleClick(form, 0);
        QCOMPARE(recorded(), (QStringList{"1", url("renamed.xlsx", "Data.C5")}));
        ui(form).ListView1->topLevelItem(0)->setText(0, QStringLiteral("gone.xlsx"));
        doubleClick(form, 0);
        QCOMPARE(prompts.calls, QStringList{"plain: " + folder_ + "gone.xlsx" + form.lang.value(8)});
    }

    void withoutKeywordsTheSheetIsShownAlone() {
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        form.AddResultRow(result("book.xlsx", "Data", folder_.toStdString(), "total "));
        doubleClick(form, 0);
        QCOMPARE(recorded(), (QStringList{"1", url("book.xlsx", "Data.A1")}));
    }

    void deletedWorkbookIsSaidAndNothingShown() {
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        form.searchWords = {"total"};
        form.AddResultRow(result("gone.xlsx", "Data", folder_.toStdString(), "total "));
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
        form.AddResultRow(result("book.xlsx", "Data", folder_.toStdString(), "total "));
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
        form.AddResultRow(result("book.xlsx", "Data", folder_.toStdString(), "total "));
        doubleClick(form, 0);
        QCOMPARE(prompts.calls, QStringList{"plain: " + form.lang.value(7)});
    }
};

VESKARO_QTEST_MAIN(OpenHitTest)
#include "opening_test.moc"
