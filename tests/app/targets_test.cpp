// How targets reach the memo: dropped files and folders, the command line, and the
// file and folder dialogs.
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>

#include "tests/app/app_fixture.h"
#include "tests/app/fake_prompts.h"
#include "tests/app/qt_test_main.h"

using namespace apptest;

namespace {

void touch(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) qFatal("cannot create %s", qPrintable(path));
}

// Drags `urls` over the window and drops them, as a file manager would.
bool dropUrls(TForm1& form, const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    const QPointF at(form.width() / 2.0, form.height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &dropped);
    return dropped.isAccepted();
}

bool drop(TForm1& form, const QStringList& paths) {
    QList<QUrl> urls;
    for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
    return dropUrls(form, urls);
}

QString memo(const TForm1& form) { return ui(form).memoFile->toPlainText(); }

}  // namespace

class TargetsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ConfigHome> home_;
    std::unique_ptr<QTemporaryDir> dir_;
    QString folder_, book_, japaneseBook_, upperBook_, document_, text_;

    QString path(const QString& name) const { return dir_->path() + QLatin1Char('/') + name; }

private slots:
    void init() {
        home_ = std::make_unique<ConfigHome>();
        dir_ = std::make_unique<QTemporaryDir>();
        folder_ = path(QStringLiteral("books"));
        QVERIFY(QDir().mkpath(folder_));
        book_ = path(QStringLiteral("a.xlsx"));
        japaneseBook_ = path(QStringLiteral("請求書.xlsx"));
        upperBook_ = path(QStringLiteral("OLD.XLS"));
        document_ = path(QStringLiteral("letter.doc"));
        text_ = path(QStringLiteral("notes.txt"));
        for (const QString& file : {book_, japaneseBook_, upperBook_, document_, text_}) touch(file);
    }
    void cleanup() {
        dir_.reset();
        home_.reset();
    }

    void dropKeepsFoldersAndWorkbooksInDropOrder() {
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        QVERIFY(form.acceptDrops());
        ui(form).memoFile->setPlainText(QStringLiteral("typed before"));
        QVERIFY(drop(form, {folder_, book_, document_, japaneseBook_}));
        QCOMPARE(memo(form), QStringList({folder_, book_, japaneseBook_}).join(QLatin1Char('\n')));
        QCOMPARE(prompts.calls, QStringList{});
    }

    void dropSkipsAddressesThatAreNoLocalFiles() {
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        QVERIFY(dropUrls(form, {QUrl(QStringLiteral("https://example.com/book.xlsx")), QUrl::fromLocalFile(book_)}));
        QCOMPARE(memo(form), book_);
    }

    void dragOfPlainTextIsRefused() {
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        QMimeData data;
        data.setText(book_);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        enter.setAccepted(false);
        QApplication::sendEvent(&form, &enter);
        QVERIFY(!enter.isAccepted());
    }

    void dropOfNothingSearchableEmptiesTheMemo() {
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        ui(form).memoFile->setPlainText(folder_);
        QVERIFY(drop(form, {document_}));
        QCOMPARE(memo(form), QString());
    }

    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("folder, workbooks in any case")
            << QStringList{"books", "a.xlsx", "OLD.XLS"} << QStringList{"books", "a.xlsx", "OLD.XLS"};
        QTest::newRow("other files are left out")
            << QStringList{"notes.txt", "a.xlsx", "letter.doc"} << QStringList{"a.xlsx"};
        QTest::newRow("missing path without extension") << QStringList{"gone", "books"} << QStringList{"books"};
        QTest::newRow("Japanese file name") << QStringList{"請求書.xlsx"} << QStringList{"請求書.xlsx"};
        QTest::newRow("nothing searchable") << QStringList{"notes.txt"} << QStringList{};
    }

    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, lines);
        for (QString& a : arguments) a = path(a);
        for (QString& l : lines) l = path(l);
        FakePrompts prompts;
        TForm1 form(arguments, &prompts);
        QCOMPARE(memo(form), lines.join(QLatin1Char('\n')));
        QCOMPARE(prompts.calls, QStringList{});
    }

    void fileDialogReplacesTheMemo() {
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        ui(form).memoFile->setPlainText(folder_);
        prompts.filesToChoose = {book_, upperBook_};
        ui(form).btnFileselect->click();
        QCOMPARE(memo(form), book_ + QLatin1Char('\n') + upperBook_);
        prompts.filesToChoose.clear();  // cancelled: the memo stays
        ui(form).smFileselect->trigger();
        QCOMPARE(memo(form), book_ + QLatin1Char('\n') + upperBook_);
        QCOMPARE(prompts.calls, (QStringList{"chooseFiles", "chooseFiles"}));
    }

    void folderDialogReplacesTheMemo() {
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        ui(form).memoFile->setPlainText(book_);
        prompts.folderToChoose = folder_;
        ui(form).btnFolderselect->click();
        QCOMPARE(memo(form), folder_);
        prompts.folderToChoose.clear();
        ui(form).smFolderselect->trigger();
        QCOMPARE(memo(form), folder_);
        QCOMPARE(prompts.calls, (QStringList{"chooseFolder: フォルダの選択", "chooseFolder: フォルダの選択"}));
    }
};

VESKARO_QTEST_MAIN(TargetsTest)
#include "targets_test.moc"
