// The Select Files dialog: chosen workbooks come back in full, and a typed name that
// does not exist goes through as typed instead of being refused.
#include <QDialogButtonBox>
#include <QFile>
#include <QAbstractItemView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "app/files_dialog.h"
#include "tests/app/qt_test_main.h"

// Drives a FilesDialog the way a user would and compares what it returns. The two cases that need
// a folder share one temporary folder, filled once before the first case and not changed
// afterwards, so the cases do not depend on their order. Every case builds its own dialog, so no
// typed name or selection carries over from one to the next.
class FilesDialogTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    QString path(const QString& name) const { return dir_.path() + QLatin1Char('/') + name; }

private slots:
    // Empty files are enough, since only their names matter here. typedNames waits until the
    // listing holds exactly these two, so adding a file means changing that count.
    void initTestCase() {
        for (const char* name : {"a.xlsx", "b.xls"}) {
            QFile book(path(QString::fromLatin1(name)));
            QVERIFY(book.open(QIODevice::WriteOnly));
        }
    }

    // The chosen names are bare; typedNames puts the folder in front of them. Several names are
    // typed in quotes with a blank between them, the form in which Qt's file dialog reads more
    // than one.
    void typedNames_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("chosen");
        QTest::newRow("a missing name") << "missing.xlsx" << QStringList{"missing.xlsx"};
        QTest::newRow("a missing name without extension") << "notes" << QStringList{"notes"};
        QTest::newRow("an existing workbook") << "a.xlsx" << QStringList{"a.xlsx"};
        QTest::newRow("two, one missing") << "\"a.xlsx\" \"gone.xls\"" << QStringList{"a.xlsx", "gone.xls"};
        QTest::newRow("two existing") << "\"a.xlsx\" \"b.xls\"" << QStringList{"a.xlsx", "b.xls"};
    }

    void typedNames() {
        QFETCH(QString, typed);
        QFETCH(QStringList, chosen);
        FilesDialog dialog;
        dialog.setDirectory(dir_.path());
        // Qt's refusal is a modal box; it is noted and closed rather than left to hang.
        QString refusal;
        // A modal box runs its own event loop inside the mouse click below, so code after the
        // click cannot reach it. A timer started beforehand still fires in that loop.
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                refusal = box->text();
                box->reject();
            }
        });
        watch.start(50);
        dialog.open();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The dialog lists its folder in a thread; names typed before that are
        // resolved against an empty listing.
        auto* listing = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
        QVERIFY(listing);
        QTRY_COMPARE(listing->model()->rowCount(listing->rootIndex()), 2);
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit);
        edit->setFocus();
        QTest::keyClicks(edit, typed);
        QVERIFY(dialog.openButton());
        QVERIFY2(dialog.openButton()->isEnabled(), "Open stays available for a typed name");
        QTest::mouseClick(dialog.openButton(), Qt::LeftButton);
        QTRY_VERIFY(!dialog.isVisible());
        QCOMPARE(refusal, QString());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The order counts too: for "a.xlsx" and "gone.xls" the list must hold the folder's a.xlsx
        // first and then its gone.xls.
        QStringList expected;
        for (const QString& name : chosen) expected << path(name);
        QCOMPARE(dialog.selectedFiles(), expected);
    }

    void nothingTypedLeavesOpenOff() {
        FilesDialog dialog;
        dialog.setDirectory(dir_.path());
        dialog.open();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(!dialog.openButton()->isEnabled());
        dialog.reject();
    }

    void severalMayBeChosenAndNothingIsWritten() {
        FilesDialog dialog;
        QCOMPARE(dialog.fileMode(), QFileDialog::ExistingFiles);
        QVERIFY(dialog.testOption(QFileDialog::ReadOnly));
        QCOMPARE(dialog.nameFilters(), QStringList{QStringLiteral("Excelファイル (*.xls *.xls?)")});
    }
};

VESKARO_QTEST_MAIN(FilesDialogTest)
#include "files_dialog_test.moc"
