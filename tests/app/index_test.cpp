// The window's searches and the local index: a search again over unchanged
// workbooks is answered from it with the same rows and says so, a search that does
// not ask it never says so, and what the index has to tell reaches the error list.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

#include "app/status_line.h"
#include "index/local_index.h"
#include "tests/app/app_fixture.h"
#include "tests/app/fake_prompts.h"
#include "tests/app/qt_test_main.h"

using namespace apptest;

namespace {

const QString kFromIndex = QStringLiteral("(from the index)");

QString status(const TForm1& form) { return form.statusLine().text(); }

// Every row as the list shows it, then the error list.
QStringList shown(const TForm1& form) {
    QStringList out;
    for (int row = 0; row < ui(form).ListView1->topLevelItemCount(); ++row) out << rowTexts(form, row).join('|');
    out << QStringLiteral("memo: ") + ui(form).memoLog->toPlainText();
    return out;
}

void setByHand(const QString& name, const QVariant& value) {
    QSettings store(QStringLiteral("Pelvorin"), QStringLiteral("sub"));
    store.setValue(name, value);
    store.sync();
}

}  // namespace

class IndexTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ConfigHome> home_;
    std::unique_ptr<QTemporaryDir> dir_;
    QString root_;

    QString file(const QString& name) const { return root_ + QLatin1Char('/') + name; }

    // Hits in a cell and in a text box, a workbook without one, and one that is no
    // workbook: each way a workbook can come back from the index.
    bool writeFolder() const {
        QFile broken(file("b-broken.xlsx"));
        return writeBook(file("a.xlsx"), "S", "Grand total") && writeBook(file("c-none.xlsx"), "S", "nothing here") &&
               QDir().mkpath(file("d")) && writeTextBoxBook(file("d/box.xlsx"), "T", "total due") &&
               broken.open(QIODevice::WriteOnly) && broken.write("PK\x03\x04 cut short") > 0;
    }

    static bool searched(TForm1& form, const QString& targets, const QString& keywords) {
        search(form, targets, keywords);
        return QTest::qWaitFor([&] { return idle(form); }, kSearchTimeoutMs);
    }

private slots:
    void init() {
        home_ = std::make_unique<ConfigHome>();
        dir_ = std::make_unique<QTemporaryDir>();
        root_ = dir_->path() + QStringLiteral("/root");
        QVERIFY(QDir().mkpath(root_));
        QVERIFY(writeFolder());
    }
    void cleanup() {
        dir_.reset();
        home_.reset();
    }

    // The same rows and error lines whether read or recalled; only the status says
    // where they came from, in the language shown, and a search of file names,
    // which asks the index nothing, says nothing of it.
    void searchAgainIsAnsweredFromTheIndex() {
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        form.chkEnglishClick();
        QVERIFY(!form.localIndex());  // made for the first search, not before
        QVERIFY(searched(form, root_, QStringLiteral("total")));
        const QStringList first = shown(form);
        QCOMPARE(first.size(), 3);
        QCOMPARE(first.last(), "memo: <Open Error> " + file("b-broken.xlsx"));
        QVERIFY2(!status(form).contains(kFromIndex), qPrintable(status(form)));
        QVERIFY(form.localIndex() && form.localIndex()->usable());
        QVERIFY(QFileInfo::exists(home_->cacheFolder() + "/veskaro/index.sqlite"));
        veskaro::index::LocalIndex* const index = form.localIndex();
        index->flush();

        QVERIFY(searched(form, root_, QStringLiteral("total")));
        QCOMPARE(form.localIndex(), index);  // one index for the window's life
        QCOMPARE(shown(form), first);
        QVERIFY2(QRegularExpression(QStringLiteral("^2 rows in \\d+\\.\\d s \\(from the index\\)$"))
                     .match(status(form))
                     .hasMatch(),
                 qPrintable(status(form)));
        form.chkJapaneseClick();
        QVERIFY2(QRegularExpression(QStringLiteral("^2 件 / \\d+\\.\\d 秒（インデックスから）$")).match(status(form)).hasMatch(),
                 qPrintable(status(form)));

        ui(form).chkText->setChecked(false);
        ui(form).chkFilename->setChecked(true);
        QVERIFY(searched(form, root_, QStringLiteral("box")));
        QCOMPARE(ui(form).ListView1->topLevelItemCount(), 1);
        QVERIFY2(!status(form).contains(QStringLiteral("インデックス")), qPrintable(status(form)));
        QCOMPARE(prompts.calls, QStringList{});
    }

    void indexTurnedOffIsNeverAsked() {
        setByHand(QStringLiteral("index"), QStringLiteral("false"));
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        form.chkEnglishClick();
        QStringList rows;
        for (int run = 0; run < 2; ++run) {
            QVERIFY(searched(form, root_, QStringLiteral("total")));
            if (run == 0) rows = shown(form);
            QCOMPARE(shown(form), rows);
            QVERIFY2(!status(form).contains(kFromIndex), qPrintable(status(form)));
        }
        QCOMPARE(rows.size(), 3);
        QVERIFY(!form.localIndex());
        QVERIFY(!QFileInfo::exists(home_->cacheFolder() + "/veskaro"));
    }

    // An index that cannot be made is said once, before the rows of the search it
    // was made for and in the window's language; the searches go on without it.
    void indexThatCannotBeMadeIsSaidOnce_data() {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("English") << true << "Index: ";
        QTest::newRow("Japanese") << false << "インデックス: ";
    }

    void indexThatCannotBeMadeIsSaidOnce() {
        QFETCH(bool, english);
        QFETCH(QString, prefix);
        // A folder below a plain file cannot be made, whoever runs the test.
        QFile blocker(dir_->path() + "/blocker");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        setByHand(QStringLiteral("indexDir"), blocker.fileName() + "/index");
        QFile::remove(file("b-broken.xlsx"));
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        if (english) form.chkEnglishClick();

        QVERIFY(searched(form, root_, QStringLiteral("total")));
        QCOMPARE(ui(form).ListView1->topLevelItemCount(), 2);
        const QStringList memo = ui(form).memoLog->toPlainText().split('\n');
        QCOMPARE(memo.size(), 1);
        QVERIFY2(memo.first().startsWith(prefix + "the index is off for this search: "), qPrintable(memo.first()));
        QVERIFY(form.localIndex() && !form.localIndex()->usable());

        QVERIFY(searched(form, root_, QStringLiteral("total")));
        QCOMPARE(ui(form).ListView1->topLevelItemCount(), 2);
        QCOMPARE(ui(form).memoLog->toPlainText(), QString());
        QVERIFY2(!status(form).contains(english ? kFromIndex : QStringLiteral("インデックス")), qPrintable(status(form)));
        QCOMPARE(prompts.calls, QStringList{});
    }
};

VESKARO_QTEST_MAIN(IndexTest)
#include "index_test.moc"
