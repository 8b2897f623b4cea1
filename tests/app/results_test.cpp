// The result list after a search: header clicks sort it by the column's text with a
// sign that the next click turns round, and the clipboard gets it in the order shown.
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QTest>

#include "tests/app/app_fixture.h"
#include "tests/app/fake_prompts.h"
#include "tests/app/qt_test_main.h"
#include "app/collation.h"

using namespace apptest;
using veskaro::worker::TsearchResult;

namespace {

TsearchResult row(const char* book, const char* sheet, std::uint32_t size, const char* update) {
    TsearchResult r;
    r.book = book;
    r.sheet = sheet;
    r.size = size;
    r.update = update;
    r.path = "/data/";
    r.hitwords = "total ";
    return r;
}

void fill(TForm1& form) {
    form.AddResultRow(row("beta.xlsx", "S2", 1000, "2026/01/02 00:00:00"));
    form.AddResultRow(row("Alpha.xlsx", "s1", 999, "2026/01/03 00:00:00"));
    form.AddResultRow(row("gamma.xlsx", "S3", 5, "2026/01/01 00:00:00"));
}

QStringList column(const TForm1& form, int c) {
    QStringList texts;
    for (int i = 0; i < ui(form).ListView1->topLevelItemCount(); ++i) texts << ui(form).ListView1->topLevelItem(i)->text(c);
    return texts;
}

// The order a click left the column in, as the collator sees it.
QString order(const TForm1& form, int c) {
    const QStringList texts = column(form, c);
    bool ascending = true, descending = true;
    for (int i = 1; i < texts.size(); ++i) {
        const int cmp = veskaro::app::DefaultCollator().compare(texts[i - 1].toStdString(), texts[i].toStdString());
        if (cmp > 0) ascending = false;
        if (cmp < 0) descending = false;
    }
    return ascending ? "asc" : descending ? "desc" : "none";
}

void click(TForm1& form, int c) {
    QHeaderView* header = ui(form).ListView1->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(c) + 4, 4));
}

}  // namespace

class ResultsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ConfigHome> home_;

private slots:
    void init() {
        home_ = std::make_unique<ConfigHome>();
        QApplication::clipboard()->clear();
    }
    void cleanup() { home_.reset(); }

    // Each click sorts its column with the column's sign, then the sign of the column
    // clicked before it turns round.
    void clicksSortAsTheSignsSay_data() {
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<QStringList>("orders");
        QTest::newRow("0,0,0") << QList<int>{0, 0, 0} << QStringList{"desc", "asc", "desc"};
        QTest::newRow("2,2,3,2,0") << QList<int>{2, 2, 3, 2, 0} << QStringList{"asc", "desc", "asc", "asc", "desc"};
    }
    void clicksSortAsTheSignsSay() {
        QFETCH(QList<int>, clicks);
        QFETCH(QStringList, orders);
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        fill(form);
        for (int i = 0; i < clicks.size(); ++i) {
            click(form, clicks[i]);
            QCOMPARE(form.results().lastSortColumn(), clicks[i]);
            QCOMPARE(order(form, clicks[i]), orders[i]);
        }
    }

    void sizesSortByValueAndCaseIsIgnored() {
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        fill(form);
        form.AddResultRow(row("ALPHA.xlsx", "x", 10, "2025/12/31 23:59:59"));
        form.ListView1ColumnClick(2);  // from start-up: ascending
        QCOMPARE(column(form, 2),
                 (QStringList{"           5", "          10", "         999", "        1000"}));
        form.ListView1ColumnClick(0);  // the click on column 2 turned column 0's sign: descending
        const QStringList books = column(form, 0);
        QCOMPARE(books.mid(0, 2), (QStringList{"gamma.xlsx", "beta.xlsx"}));
        QCOMPARE(books.mid(2).join(',').toLower(), QStringLiteral("alpha.xlsx,alpha.xlsx"));
    }

    void fewerThanTwoRowsChangeNothing() {
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        form.ListView1ColumnClick(3);
        form.AddResultRow(row("only.xlsx", "S", 1, "2026/01/01 00:00:00"));
        form.ListView1ColumnClick(3);
        QCOMPARE(form.results().lastSortColumn(), 0);
        QCOMPARE(form.results().sortDirection(), (std::array<int, 6>{1, 1, 1, 1, 1, 1}));
        fill(form);
        form.ListView1ColumnClick(0);  // still the first click of a fresh window
        QCOMPARE(order(form, 0), QStringLiteral("desc"));
    }

    void headerIsClickableNotMovable() {
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        QVERIFY(ui(form).ListView1->header()->sectionsClickable());
        QVERIFY(!ui(form).ListView1->header()->sectionsMovable());
        QVERIFY(!ui(form).ListView1->isSortingEnabled());
    }

    // The clipboard holds the list as shown: sorted, byte for byte.
    void copyTakesTheSortedOrder() {
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        form.AddResultRow(row("b.xlsx", "S", 2, "2026/01/02 00:00:00"));
        form.AddResultRow(row("a.xlsx", "S", 1, "2026/01/01 00:00:00"));
        form.ListView1ColumnClick(3);  // update, ascending
        form.popMnu1_toclipbrdClick();
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral("a.xlsx\tS \t           1\t2026/01/01 00:00:00\t/data/\ttotal \r\n"
                                "b.xlsx\tS \t           2\t2026/01/02 00:00:00\t/data/\ttotal \r\n"));
    }

    // Names from the files may hold tabs, line breaks and quotes: quoted, each stays
    // one cell when pasted; the other rows keep their padding byte for byte. A name
    // that is not UTF-8 is copied as shown.
    void copyKeepsTheColumnsOfAnyName() {
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        form.AddResultRow(row("a.xlsx", "tab\there\nand \"there\"", 1, "2026/01/01 00:00:00"));
        form.AddResultRow(row("b\xff.xlsx", "\"Q\"", 2, "2026/01/02 00:00:00"));
        form.AddResultRow(row("c.xlsx", "S", 3, "2026/01/03 00:00:00"));
        form.popMnu1_toclipbrdClick();
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral("a.xlsx\t\"tab\there\nand \"\"there\"\" \"\t           1\t2026/01/01 00:00:00\t/data/\ttotal \r\n"
                                "b\uFFFD.xlsx\t\"\"\"Q\"\" \"\t           2\t2026/01/02 00:00:00\t/data/\ttotal \r\n"
                                "c.xlsx\tS \t           3\t2026/01/03 00:00:00\t/data/\ttotal \r\n"));
    }

    void leftStrCountsUtf16Units() {
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        QCOMPARE(form.LeftStr(QStringLiteral("[abc] "), 1), QStringLiteral("["));
        QCOMPARE(form.LeftStr(QString(), 1), QString());
        QCOMPARE(form.LeftStr(QStringLiteral("ab"), 65535), QStringLiteral("ab"));
    }
};

VESKARO_QTEST_MAIN(ResultsTest)
#include "results_test.moc"
