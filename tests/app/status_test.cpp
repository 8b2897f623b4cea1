// What the window says of a run and its rows: the status bar after a run and for
// the selected row, in the language shown; the rows' tooltips; the word before a
// hit on a hidden sheet opens; and rows tall enough for every glyph of their font.
#include <QDir>
#include <QHelpEvent>
#include <QLabel>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>

#include "app/status_line.h"
#include "tests/app/app_fixture.h"
#include "tests/app/fake_prompts.h"
#include "tests/app/qt_test_main.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/xlsx_fixture.h"

using namespace apptest;
using veskaro::fixtures::SheetState;
using veskaro::fixtures::XlsxFixture;

namespace {

const QString kLongCell = QStringLiteral("Grand total of the year, with every branch and the head office counted");

QString status(const TForm1& form) { return form.statusLine().text(); }
QString shownStatus(const TForm1& form) { return form.statusLine().label()->text(); }

void select(TForm1& form, int row) {
    QTreeWidget* list = ui(form).ListView1;
    list->setCurrentItem(list->topLevelItem(row));
}

// The tooltip the list shows over a row's column, as a pointer resting there asks.
QString toolTipOver(TForm1& form, int row, int column) {
    QTreeWidget* list = ui(form).ListView1;
    QToolTip::hideText();
    const QRect cell = list->visualRect(list->model()->index(row, column));
    QHelpEvent event(QEvent::ToolTip, cell.center(), list->viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(list->viewport(), &event);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// The window shown at a size that fits the rows, in English, after a search of
// `folder` for "total" has ended; false when the window or the run did not get there.
bool searchedInView(TForm1& form, const QString& folder) {
    form.Timer1()->stop();
    form.resize(900, 500);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) return false;
    form.chkEnglishClick();
    search(form, folder, QStringLiteral("total"));
    return QTest::qWaitFor([&] { return idle(form); }, kSearchTimeoutMs);
}

veskaro::worker::TsearchResult found(const std::string& sheet, bool hidden) {
    veskaro::worker::TsearchResult r;
    r.book = "inv_2019_10.xlsx";
    r.sheet = sheet;
    r.sheetHidden = hidden;
    r.update = "2026/01/02 03:04:05";
    r.path = "/data/";
    r.hitwords = "total ";
    r.where = {{"total", veskaro::worker::HitPlace::Cell, "B2", "old total"}};
    return r;
}

}  // namespace

class StatusTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ConfigHome> home_;
    std::unique_ptr<QTemporaryDir> dir_;
    QString folder_;

private slots:
    void init() {
        home_ = std::make_unique<ConfigHome>();
        dir_ = std::make_unique<QTemporaryDir>();
        folder_ = dir_->path() + QStringLiteral("/books/");
        QVERIFY(QDir().mkpath(folder_));
        XlsxFixture book;
        book.sheet("Data").text("A1", kLongCell.toStdString())
            .sheet("Markup").text("A1", "<b>total</b> due")
            .sheet("Old", SheetState::Hidden).text("B2", "old total");
        QVERIFY(book.save((folder_ + "inv_2019_10.xlsx").toStdString()));
    }
    void cleanup() {
        dir_.reset();
        home_.reset();
    }

    // The run's end, then each selected row's place, in the language shown; a
    // change of language says the same in the other.
    void statusFollowsTheRunTheRowAndTheLanguage() {
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        QVERIFY(searchedInView(form, folder_));
        QCOMPARE(ui(form).ListView1->topLevelItemCount(), 3);

        QVERIFY2(QRegularExpression("^3 rows in \\d+\\.\\d s$").match(status(form)).hasMatch(), qPrintable(status(form)));
        QCOMPARE(shownStatus(form), status(form));
        form.chkJapaneseClick();
        QVERIFY2(QRegularExpression("^3 件 / \\d+\\.\\d 秒$").match(status(form)).hasMatch(), qPrintable(status(form)));

        select(form, 0);
        QCOMPARE(status(form), "A1 " + kLongCell.left(40) + QStringLiteral("\u2026"));
        select(form, 2);
        QCOMPARE(status(form), QStringLiteral("B2 old total （非表示のシート）"));
        form.chkEnglishClick();
        QCOMPARE(status(form), QStringLiteral("B2 old total (hidden sheet)"));
        QCOMPARE(shownStatus(form), status(form));
        ui(form).ListView1->clearSelection();
        QVERIFY(status(form).startsWith(QStringLiteral("3 rows in ")));

        // A narrow window cuts the line; the label's tooltip has it whole.
        select(form, 0);
        form.resize(160, 500);
        QTRY_VERIFY(shownStatus(form).endsWith(QStringLiteral("\u2026")) && shownStatus(form).size() < status(form).size());
        QCOMPARE(form.statusLine().label()->toolTip(), status(form));
    }

    // A keyword that holds a full-width blank is one keyword: when nothing is found
    // the status bar says why, in either language.
    void fullWidthBlankExplainsAnEmptyList_data() {
        QTest::addColumn<QString>("keywords");
        QTest::addColumn<bool>("hint");
        // Both words are in a cell, but not in this order: the blank folds to a space.
        QTest::newRow("joined by U+3000") << QStringLiteral("total\u3000grand") << true;
        QTest::newRow("nothing found, no U+3000") << QStringLiteral("absent") << false;
        QTest::newRow("found despite U+3000") << QStringLiteral("old\u3000total old") << false;
    }
    void fullWidthBlankExplainsAnEmptyList() {
        QFETCH(QString, keywords);
        QFETCH(bool, hint);
        if (keywords.startsWith("old")) {
            XlsxFixture joined;
            joined.sheet("S").text("A1", "old\u3000total");
            QVERIFY(joined.save((folder_ + "joined.xlsx").toStdString()));
        }
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        form.Timer1()->stop();
        form.chkEnglishClick();
        search(form, folder_, keywords);
        QTRY_VERIFY_WITH_TIMEOUT(idle(form), kSearchTimeoutMs);
        QCOMPARE(status(form).contains(QStringLiteral("full-width blank does not separate keywords")), hint);
        form.chkJapaneseClick();
        QCOMPARE(status(form).contains(QStringLiteral("全角スペースはキーワードの区切りになりません")), hint);
    }

    // A cancelled run says so, with the rows the list keeps.
    void cancelledRunSaysItsRowsSoFar() {
        QVERIFY(writeManyBooks(dir_->path() + "/many", 100, QStringLiteral("total")));
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        form.Timer1()->stop();
        form.chkEnglishClick();
        bool cancelled = false;
        QObject::connect(ui(form).ListView1->model(), &QAbstractItemModel::rowsInserted, &form, [&] {
            if (cancelled) return;
            cancelled = true;
            form.CancelSearch(form.progress());
        });
        search(form, dir_->path() + "/many", QStringLiteral("total"));
        QTRY_VERIFY_WITH_TIMEOUT(idle(form), kSearchTimeoutMs);
        const int rows = ui(form).ListView1->topLevelItemCount();
        QVERIFY(rows >= 1 && rows < 100);
        const QRegularExpression said(QStringLiteral("^Cancelled: %1 rows? in \\d+\\.\\d s so far$").arg(rows));
        QVERIFY2(said.match(status(form)).hasMatch(), qPrintable(status(form)));
        form.chkJapaneseClick();
        QVERIFY2(status(form).startsWith(QStringLiteral("キャンセルしました（%1 件").arg(rows)), qPrintable(status(form)));
    }

    // Over a row: where its keywords are, each cell's text whole and shown as text
    // (never as markup); over a column too narrow for its text, that text whole.
    void toolTipsSayWhereAndWhatWasCut() {
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        QVERIFY(searchedInView(form, folder_));
        QTreeWidget* list = ui(form).ListView1;
        list->setColumnWidth(4, 2000);

        QString tip = toolTipOver(form, 0, 5);
        QVERIFY2(tip.contains("A1 " + kLongCell), qPrintable(tip));
        QVERIFY2(!tip.contains(folder_), qPrintable(tip));
        tip = toolTipOver(form, 1, 0);
        QVERIFY2(tip.contains(QStringLiteral("A1 &lt;b&gt;total&lt;/b&gt; due")), qPrintable(tip));
        QVERIFY(!tip.contains(QStringLiteral("<b>total")));
        QVERIFY2(toolTipOver(form, 2, 1).contains(QStringLiteral("(hidden sheet)")), qPrintable(toolTipOver(form, 2, 1)));
        form.chkJapaneseClick();
        QVERIFY(toolTipOver(form, 2, 1).contains(QStringLiteral("（非表示のシート）")));

        list->setColumnWidth(4, 30);
        tip = toolTipOver(form, 0, 4);
        QVERIFY2(tip.contains(folder_.toHtmlEscaped()), qPrintable(tip));
        QVERIFY(tip.contains(kLongCell));
    }

    // The viewer cannot show a hidden sheet and shows another: the status bar says
    // so as the hit opens.
    void hiddenSheetIsSaidAsTheHitOpens_data() {
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("japanese");
        QTest::newRow("hidden") << true << QStringLiteral("Sheet 'Old' is hidden: the viewer shows another sheet")
                                << QStringLiteral("シート「Old」は非表示です。ビューアには別のシートが表示されます");
        QTest::newRow("shown") << false << QStringLiteral("B2 old total") << QStringLiteral("B2 old total");
    }
    void hiddenSheetIsSaidAsTheHitOpens() {
        QFETCH(bool, hidden);
        QFETCH(QString, english);
        QFETCH(QString, japanese);
        veskaro::fixtures::ScopedEnvironment environment;
        RecordingViewer viewer(dir_->path());
        environment.set("VESKARO_VIEWER", viewer.program().toStdString());
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        form.chkEnglishClick();
        auto row = found("Old", hidden);
        row.path = folder_.toStdString();
        row.fullPath = (folder_ + "inv_2019_10.xlsx").toStdString();
        form.AddResultRow(row);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTreeWidget* list = ui(form).ListView1;
        select(form, 0);
        // A double-click is a press, a release and a second press that arrives as one.
        const QPoint at = list->visualItemRect(list->topLevelItem(0)).center();
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(status(form), english);
        QVERIFY(!viewer.recorded().isEmpty());
        form.chkJapaneseClick();
        QCOMPARE(status(form), japanese);
        QCOMPARE(prompts.calls, QStringList{});
    }

    // Underscores sit below the baseline, and Japanese glyphs come from a taller
    // font: a row cut to less than the line would hide them, at any font size.
    void rowsHoldTheWholeLine_data() {
        QTest::addColumn<qreal>("scale");
        QTest::newRow("default font") << 1.0;
        QTest::newRow("1.5 times") << 1.5;
        QTest::newRow("twice") << 2.0;
    }
    void rowsHoldTheWholeLine() {
        QFETCH(qreal, scale);
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        QTreeWidget* list = ui(form).ListView1;
        QFont font = list->font();
        font.setPointSizeF(font.pointSizeF() * scale);
        list->setFont(font);
        form.AddResultRow(found("請求書_1", false));
        form.AddResultRow(found("S", false));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QFontMetrics metrics(font);
        const int line = std::max(metrics.height(), metrics.boundingRect(QStringLiteral("inv_2019_10 請求書_1")).height());
        for (int row = 0; row < 2; ++row) {
            const int height = list->visualItemRect(list->topLevelItem(row)).height();
            QVERIFY2(height >= line + 2, qPrintable(QStringLiteral("row %1: %2 px for a %3 px line").arg(row).arg(height).arg(line)));
        }
    }
};

VESKARO_QTEST_MAIN(StatusTest)
#include "status_test.moc"
