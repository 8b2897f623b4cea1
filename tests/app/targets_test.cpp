// How targets reach the memo: dropped files and folders, the command line, and the
// file and folder dialogs; and how the memo becomes the search's targets.
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include "tests/app/app_fixture.h"
#include "tests/app/fake_prompts.h"
#include "tests/app/qt_test_main.h"

using namespace apptest;

namespace {

// Leaves an empty file, which is enough where a test looks at the path alone; a test that searches
// needs writeBook. The helper returns nothing, so a failure ends the program here instead of
// letting a test go on without its file.
void touch(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) qFatal("cannot create %s", qPrintable(path));
}

// Drags `urls` over `target` (the window or a control in it) and drops them, as a
// file manager would.
bool dropUrls(QWidget* target, const QList<QUrl>& urls) {
    // The events keep a pointer to this object. It may live on the stack because sendEvent returns
    // only after the event has been handled.
    QMimeData data;
    data.setUrls(urls);
    // A file manager offers the paths as text too, which a text box would paste.
    data.setText(QUrl::toStringList(urls).join(QLatin1Char('\n')));
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // A widget that refuses the enter gets neither move nor drop from Qt, so the helper stops here
    // as a real drag would. False therefore means refused, at the enter or at the drop.
    if (!enter.isAccepted()) return false;
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
    return dropped.isAccepted();
}

// Keeps the order of `paths`, which the test of the drop order relies on.
bool drop(QWidget* target, const QStringList& paths) {
    QList<QUrl> urls;
    for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
    return dropUrls(target, urls);
}

// The targets stand one to a line, and most tests compare the whole text, so a stray blank line or
// a trailing line break would fail them.
QString memo(const TForm1& form) { return ui(form).memoFile->toPlainText(); }

}  // namespace

// Each test builds its own form on the stack after its prompts. Locals are destroyed in reverse
// order, so the prompts outlive the form that was given a pointer to them; keep that order in new
// tests.
class TargetsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ConfigHome> home_;
    std::unique_ptr<QTemporaryDir> dir_;
    QString folder_, book_, japaneseBook_, upperBook_, document_, text_;

    // Needs `dir_`, so it can be called only between init() and cleanup().
    QString path(const QString& name) const { return dir_->path() + QLatin1Char('/') + name; }

private slots:
    // Runs before each test and before each data row, so no row sees files left by another. It
    // lays out one folder, three workbooks (one with a Japanese name, one with an upper-case old
    // extension) and two files that are not workbooks. All five files are empty.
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
    // By now the test's form is gone, since it was a local of the test. The directory goes first
    // and the config home last, the reverse of init().
    void cleanup() {
        dir_.reset();
        home_.reset();
    }

    // Four items are dropped and the document falls out, leaving three lines. The folder "books"
    // comes before "a.xlsx", so sorting by name would fail here, and "typed before" must be gone,
    // so appending would too. The empty call list shows that no prompt reports the skipped file.
    void dropKeepsFoldersAndWorkbooksInDropOrder() {
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        QVERIFY(form.acceptDrops());
        ui(form).memoFile->setPlainText(QStringLiteral("typed before"));
        QVERIFY(drop(&form, {folder_, book_, document_, japaneseBook_}));
        QCOMPARE(memo(form), QStringList({folder_, book_, japaneseBook_}).join(QLatin1Char('\n')));
        QCOMPARE(prompts.calls, QStringList{});
    }

    // The boxes take dropped text themselves; dropped files must still replace the
    // targets, whichever box they land on.
    void dropOnABoxReplacesTheTargets_data() {
        // `viewport` says which widget gets the events. A multi-line box is a scroll area whose
        // text lies on a child widget, and that child is what a pointer over the text meets. The
        // keyword box is used directly, and the last row aims at the target box itself instead of
        // its child.
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("viewport");
        QTest::newRow("target box") << "memoFile" << true;
        QTest::newRow("error box") << "memoLog" << true;
        QTest::newRow("keyword box") << "edtSearchword" << false;
        QTest::newRow("target box's frame") << "memoFile" << false;
    }

    void dropOnABoxReplacesTheTargets() {
        QFETCH(QString, box);
        QFETCH(bool, viewport);
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        ui(form).memoFile->setPlainText(QStringLiteral("typed before"));
        // The error box and the keyword box hold known texts, so that paths pasted into either of
        // them as text would show in the checks at the end.
        ui(form).memoLog->setPlainText(QStringLiteral("<Open Error> /earlier"));
        ui(form).edtSearchword->setText(QStringLiteral("total"));
        QWidget* control = form.findChild<QWidget*>(box);
        QVERIFY(control);
        // The cast is not checked, so a row may set `viewport` only for a box that is a scroll
        // area.
        if (viewport) control = qobject_cast<QAbstractScrollArea*>(control)->viewport();
        QVERIFY(drop(control, {folder_, document_, book_}));
        QCOMPARE(memo(form), folder_ + QLatin1Char('\n') + book_);
        QCOMPARE(ui(form).memoLog->toPlainText(), QStringLiteral("<Open Error> /earlier"));
        QCOMPARE(ui(form).edtSearchword->text(), QStringLiteral("total"));
    }

    // Text dragged within a box is still the box's own business.
    void dragOfTextIntoABoxIsLeftToTheBox() {
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        ui(form).memoFile->setPlainText(folder_);
        QMimeData data;
        // Text and no URLs: that is what tells this drag from a drop of files.
        data.setText(QStringLiteral("words"));
        QWidget* viewport = ui(form).memoFile->viewport();
        const QPoint at(viewport->width() / 2, viewport->height() / 2);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &dropped);
        // Both texts must be there: the box inserts the words, where a drop of files would have
        // replaced the folder.
        QVERIFY(memo(form).contains(QStringLiteral("words")));
        QVERIFY(memo(form).contains(folder_));
    }

    void dropSkipsAddressesThatAreNoLocalFiles() {
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        // The web address ends in .xlsx too, so a check of the extension alone would let it
        // through. The drop as a whole is still accepted for the sake of the local file.
        QVERIFY(dropUrls(&form, {QUrl(QStringLiteral("https://example.com/book.xlsx")), QUrl::fromLocalFile(book_)}));
        QCOMPARE(memo(form), book_);
    }

    void dragOfPlainTextIsRefused() {
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        QMimeData data;
        // The text is the path of a workbook that exists, and the window still refuses it, because
        // it goes by URLs and not by text.
        data.setText(book_);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Starts the event as refused, so it can end up accepted only if a handler accepts it.
        enter.setAccepted(false);
        QApplication::sendEvent(&form, &enter);
        QVERIFY(!enter.isAccepted());
    }

    // The drop is accepted though nothing of it can be kept, and the old target goes. This differs
    // from a cancelled dialog, which leaves the memo alone.
    void dropOfNothingSearchableEmptiesTheMemo() {
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        ui(form).memoFile->setPlainText(folder_);
        QVERIFY(drop(&form, {document_}));
        QCOMPARE(memo(form), QString());
    }

    // The box shows a no-break space like a blank; the path must keep it, or the
    // folder it names is not found.
    void targetWithANoBreakSpaceIsSearched() {
        const QString folder = path(QStringLiteral("経理\u00A02026"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(writeBook(folder + QStringLiteral("/a.xlsx"), QStringLiteral("S"), QStringLiteral("total")));
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        // The first line break ends the folder's line and the second ends an empty one. The list
        // checked next therefore has two entries, the folder and an empty text, and no third for
        // what follows the last break.
        search(form, folder + QStringLiteral("\n\n"), QStringLiteral("total"));
        QCOMPARE(toList(form.memoList), (QStringList{folder, QString()}));
        QTRY_VERIFY_WITH_TIMEOUT(idle(form), kSearchTimeoutMs);
        // The row names the folder with a slash added. The comparison is exact, so a no-break
        // space turned into a plain blank would fail it.
        QCOMPARE(rowTexts(form, 0).value(4), folder + QLatin1Char('/'));
        QVERIFY2(!ui(form).memoLog->toPlainText().contains(folder), qPrintable(ui(form).memoLog->toPlainText()));
    }

    // The rows hold bare names because Qt Test calls this function before init() has made the
    // directory; commandLine() puts the directory in front of both lists.
    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("folder, workbooks in any case")
            << QStringList{"books", "a.xlsx", "OLD.XLS"} << QStringList{"books", "a.xlsx", "OLD.XLS"};
        QTest::newRow("other files are left out")
            << QStringList{"notes.txt", "a.xlsx", "letter.doc"} << QStringList{"a.xlsx"};
        // No file called "gone" is created, so it is neither a folder nor a name with a workbook's
        // extension, and it is dropped without a prompt.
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
        // Read straight after construction, without showing the form: the constructor itself fills
        // the memo from the arguments.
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
        // The second entry shows that the menu item did ask, so the memo stayed because the answer
        // was empty and not because nothing happened.
        QCOMPARE(prompts.calls, (QStringList{"chooseFiles", "chooseFiles"}));
    }

    // A folder is browsed to, not made or typed.
    void folderDialogOffersExistingFoldersOnly() {
        DialogPrompts prompts;
        QFileDialog* dialog = nullptr;
        QString title;
        QFileDialog::Options options;
        QFileDialog::FileMode mode = QFileDialog::AnyFile;
        QStringList visibleParts;
        // chooseFolder blocks until its dialog closes, so the timer is set first and fires inside
        // the dialog's own event loop. What the checks need is copied out there, since the dialog
        // may be gone afterwards; later the pointer is only tested for null.
        QTimer::singleShot(0, [&] {
            dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            title = dialog->windowTitle();
            options = dialog->options();
            mode = dialog->fileMode();
            for (QWidget* part : dialog->findChildren<QWidget*>()) {
                // Gathers any visible means of typing a path or making a folder; the list must end
                // up empty.
                const bool typing = qobject_cast<QLineEdit*>(part) ||
                                    part->objectName() == QStringLiteral("newFolderButton");
                if (typing && part->isVisible()) visibleParts << part->objectName();
            }
            dialog->setDirectory(folder_);
            // QFileDialog makes accept() protected, while in QDialog it is public. The call is
            // virtual, so QFileDialog's own version still runs.
            static_cast<QDialog*>(dialog)->accept();  // as the Choose button does
        });
        const QString chosen = prompts.chooseFolder(nullptr, QStringLiteral("フォルダの選択"));
        QVERIFY(dialog);
        QCOMPARE(chosen, folder_);
        QCOMPARE(title, QStringLiteral("フォルダの選択"));
        QCOMPARE(mode, QFileDialog::Directory);
        QVERIFY(options.testFlag(QFileDialog::ShowDirsOnly));
        QVERIFY(options.testFlag(QFileDialog::ReadOnly));
        QCOMPARE(visibleParts, QStringList{});
    }

    void folderDialogReplacesTheMemo() {
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        ui(form).memoFile->setPlainText(book_);
        prompts.folderToChoose = folder_;
        ui(form).btnFolderselect->click();
        QCOMPARE(memo(form), folder_);
        // An empty folder is the cancelled answer, so the memo has to keep the first choice.
        prompts.folderToChoose.clear();
        ui(form).smFolderselect->trigger();
        QCOMPARE(memo(form), folder_);
        QCOMPARE(prompts.calls, (QStringList{"chooseFolder: フォルダの選択", "chooseFolder: フォルダの選択"}));
    }
};

// The class with Q_OBJECT is declared in a .cpp, so the code moc writes for it has to be included
// below, after the full class.
VESKARO_QTEST_MAIN(TargetsTest)
#include "targets_test.moc"
