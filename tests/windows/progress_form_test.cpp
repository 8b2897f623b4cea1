// The progress window on its own: the percentage, the cancel button and its frame.
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QAccessible>
#include <QWindow>

#include "tests/app/qt_test_main.h"
#include "windows/ProgressUnit.h"

namespace {

// Qt keeps ownership of the interface it returns, so nothing here deletes it.
QAccessibleInterface* accessible(QWidget* widget) { return QAccessible::queryAccessibleInterface(widget); }
QString spoken(QWidget* widget) { return accessible(widget)->text(QAccessible::Name); }

}  // namespace

class ProgressFormTest : public QObject {
    Q_OBJECT

private slots:
    void percentage_data() {
        QTest::addColumn<int>("pos");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("bar");
        QTest::newRow("start") << 0 << "0％" << 0;
        QTest::newRow("part way") << 37 << "37％" << 37;
        QTest::newRow("done") << 100 << "100％" << 100;
        QTest::newRow("above 100 shows the number, fills the bar") << 150 << "150％" << 100;
        QTest::newRow("below 0") << -5 << "-5％" << 0;
    }

    // QProgressBar ignores a value outside its range, so 150 passed straight to setValue() would
    // leave the bar at 60. The row expects 100, so the value has to be limited to 0..100 first,
    // while the label keeps the number as given.
    void percentage() {
        QFETCH(int, pos);
        QFETCH(QString, label);
        QFETCH(int, bar);
        TProgressForm form;
        form.ProgressBar1()->setValue(60);  // what an earlier step left
        form.UpdateProgress(pos);
        QCOMPARE(form.Label1()->text(), label);
        QCOMPARE(form.ProgressBar1()->value(), bar);
        // With minimum and maximum both 0 the bar would turn into Qt's busy indicator and show no
        // percentage.
        QCOMPARE(form.ProgressBar1()->minimum(), 0);
        QCOMPARE(form.ProgressBar1()->maximum(), 100);
    }

    void labelsSizeThemselvesToTheirText() {
        TProgressForm form;
        const QString folder = QStringLiteral("/home/user/Documents/2026/経理/請求書/");
        form.setLabelText(form.lblDir(), folder);
        QCOMPARE(form.lblDir()->text(), folder);
        // sizeHint() is what the current text needs; a narrower label would cut the folder short.
        // The form is never shown here, so the width has to be right without waiting for a show.
        QVERIFY(form.lblDir()->width() >= form.lblDir()->sizeHint().width());
    }

    void cancelWithoutHandlerOnlyMarksTheWindow() {
        TProgressForm form;
        form.setWindowTitle(QStringLiteral("Processing..."));
        form.Show();
        QVERIFY(form.CancelButton()->isEnabled());
        QTest::mouseClick(form.CancelButton(), Qt::LeftButton);
        QCOMPARE(form.windowTitle(), QStringLiteral("キャンセル中..."));
        QVERIFY(!form.CancelButton()->isEnabled());
        QVERIFY(form.isVisible());
    }

    void cancelCallsTheHandlerOnceWithTheWindow() {
        TProgressForm form;
        QList<TProgressForm*> senders;
        form.setOnCancelRequested([&](TProgressForm* sender) { senders << sender; });
        form.Show();
        form.CancelButton()->click();
        form.CancelButton()->click();  // disabled now: no second request
        QCOMPARE(senders, QList<TProgressForm*>{&form});
    }

    void showEnablesTheButtonAgain() {
        TProgressForm form;
        // Puts the button in the state a cancelled search leaves, so that Show() has something to
        // undo; without that, a form used again would offer no Cancel.
        form.CancelButtonClick();
        QVERIFY(!form.CancelButton()->isEnabled());
        form.Show();
        QVERIFY(form.CancelButton()->isEnabled());
    }

    void hasNoCloseButton() {
        TProgressForm form;
        const Qt::WindowFlags flags = form.windowFlags();
        // CustomizeWindowHint switches off the default title bar hints, so just the ones named are
        // asked for. testFlags() needs all three set, while the mask below fails on either of its
        // two.
        QVERIFY(flags.testFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & (Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(form.isWindow());
    }

    // Alt+F4, the window manager or a stray close() would hide the only Cancel while
    // the search runs on behind a disabled main window; only Close() ends it.
    void onlyItsOwnerCanCloseIt() {
        TProgressForm form;
        int closedSignals = 0;
        QObject::connect(&form, &TProgressForm::closed, [&] { ++closedSignals; });
        form.Show();
        // The native window has to be on screen before it can be asked to close; without one
        // windowHandle() is null.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(!form.windowHandle()->close());  // as the window system asks
        QVERIFY(!form.close());
        // Lets a close that was merely queued take effect before the checks.
        QCoreApplication::processEvents();
        QVERIFY(form.isVisible());
        QCOMPARE(closedSignals, 0);
        QVERIFY(form.CancelButton()->isEnabled());

        QVERIFY(form.Close());
        QCOMPARE(closedSignals, 1);
        QVERIFY(!form.isVisible());
    }

    // requests is 1 in both rows for different reasons: in the first Esc makes the request, in the
    // second the click before it did and Esc must add none.
    void escape_data() {
        QTest::addColumn<bool>("cancelledBefore");
        QTest::addColumn<int>("requests");
        QTest::newRow("ready: Esc is Cancel") << false << 1;
        QTest::newRow("already cancelling: Esc does nothing") << true << 1;
    }

    void escape() {
        QFETCH(bool, cancelledBefore);
        QFETCH(int, requests);
        TProgressForm form;
        int asked = 0;
        form.setOnCancelRequested([&](TProgressForm*) { ++asked; });
        form.setWindowTitle(QStringLiteral("Processing..."));
        form.Show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        if (cancelledBefore) form.CancelButton()->click();
        form.CancelButton()->setFocus();
        // A disabled button takes no focus, and an inactive window has no focus widget, so the key
        // goes to the form itself when nothing has the focus.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &form, Qt::Key_Escape);
        QCOMPARE(asked, requests);
        QVERIFY(!form.CancelButton()->isEnabled());
        QCOMPARE(form.windowTitle(), QStringLiteral("キャンセル中..."));
        // A plain QDialog hides itself on Esc; this window has to outlast the key.
        QVERIFY(form.isVisible());
    }

    // What a screen reader speaks for each control, never the layout's object name.
    void spokenNames_data() {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("bar");
        QTest::addColumn<QString>("cancel");
        QTest::newRow("Japanese") << false << "進捗" << "キャンセル";
        QTest::newRow("English") << true << "Progress" << "Cancel";
    }

    void spokenNames() {
        QFETCH(bool, english);
        QFETCH(QString, bar);
        QFETCH(QString, cancel);
        TProgressForm form;
        // Named in the other language first, so the wanted names have to replace earlier ones: in
        // the English row "進捗" must give way to "Progress".
        form.NameForScreenReaders(!english);
        form.NameForScreenReaders(english);
        QCOMPARE(spoken(form.ProgressBar1()), bar);
        QCOMPARE(spoken(form.CancelButton()), cancel);
        // The label's name is its changing text, so what it stands for has to come from the
        // description.
        QVERIFY(!accessible(form.lblBook())->text(QAccessible::Description).isEmpty());
        form.setLabelText(form.lblBook(), QStringLiteral("請求書.xlsx"));
        QCOMPARE(spoken(form.lblBook()), QStringLiteral("請求書.xlsx"));
        QCOMPARE(form.ProgressBar1()->objectName(), QStringLiteral("ProgressBar1"));
    }

    // A click on the owner must not bury the window and its Cancel: it is a window of
    // its own that the window system keeps above the owner.
    void showCentresOverItsOwnerAndStaysAboveIt() {
        QWidget owner;
        owner.setGeometry(100, 100, 800, 600);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        TProgressForm form(&owner);
        form.Show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.isWindow());
        QCOMPARE(form.parentWidget(), &owner);
        // The transient parent is what tells the window system to stack the form above the owner.
        QCOMPARE(form.windowHandle()->transientParent(), owner.windowHandle());
        QCOMPARE(form.windowType(), Qt::Dialog);
        // Within a window frame's width: Qt places the frame, the platform adds its margins.
        const QPoint offset = form.frameGeometry().center() - owner.frameGeometry().center();
        QVERIFY2(qAbs(offset.x()) <= 8 && qAbs(offset.y()) <= 8, qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
    }
};

VESKARO_QTEST_MAIN(ProgressFormTest)
#include "progress_form_test.moc"
