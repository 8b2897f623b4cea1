// The captions in the title bars: the program's own texts exactly, for the main
// window, the progress window, the About window and the message boxes, with nothing
// the toolkit adds.
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include "app/prompts.h"
#include "tests/app/app_fixture.h"
#include "tests/app/fake_prompts.h"
#include "tests/app/qt_test_main.h"
#include "windows/About.h"
#include "windows/ProgressUnit.h"

using namespace apptest;

// Every test starts with fresh settings and an empty target folder, so a search finds nothing and
// ends by itself.
class CaptionsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ConfigHome> home_;
    std::unique_ptr<QTemporaryDir> folder_;

private slots:
    void init() {
        home_ = std::make_unique<ConfigHome>();
        folder_ = std::make_unique<QTemporaryDir>();
    }
    void cleanup() {
        folder_.reset();
        home_.reset();
    }

    // Qt adds an application display name set on its own to the end of every window
    // title; the program's set-up must leave it to follow the application name.
    void noDisplayNameOfItsOwn() {
        const QString name = QCoreApplication::applicationName();
        // With no display name set, Qt answers with the application name, so the temporary name
        // must come back; a display name of its own would come back instead.
        QCoreApplication::setApplicationName(QStringLiteral("another name"));
        const QString displayName = QGuiApplication::applicationDisplayName();
        // Put back before the comparison, because a failing QCOMPARE leaves the function at once
        // and later tests would run under the wrong name.
        QCoreApplication::setApplicationName(name);
        QCOMPARE(displayName, QStringLiteral("another name"));
    }

    void windowTitles_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("title");
        QTest::newRow("main, Japanese") << "1" << "main" << "Veskaro for Excel";
        QTest::newRow("main, English") << "2" << "main" << "Veskaro for Excel";
        QTest::newRow("progress, Japanese") << "1" << "progress" << "処理中";
        QTest::newRow("progress, English") << "2" << "progress" << "Processing...";
        // Runs under lang 2 yet expects Japanese: this caption does not follow the language.
        QTest::newRow("progress, cancelling") << "2" << "cancelling" << "キャンセル中...";
        QTest::newRow("About, Japanese") << "1" << "about" << "バージョン情報";
        QTest::newRow("About, English") << "2" << "about" << "Version information";
    }

    // The language is written before the form is made, so that the form starts in it. Each row
    // then picks one window as `shown`: the form itself, the About box, or the progress window
    // that a search brings up.
    void windowTitles() {
        QFETCH(QString, lang);
        QFETCH(QString, window);
        QFETCH(QString, title);
        home_->writeLang(lang);
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        form.Timer1()->stop();  // the progress window stays
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        TAboutBox about(form.excelVersion, settings.lang, &form);
        QWidget* shown = &form;
        if (window == QStringLiteral("about")) {
            about.show();
            shown = &about;
        } else if (window != QStringLiteral("main")) {
            search(form, folder_->path(), QStringLiteral("total"));
            QVERIFY(form.progress());
            QCOMPARE(form.progress()->parentWidget(), &form);
            if (window == QStringLiteral("cancelling")) form.progress()->CancelButton()->click();
            shown = form.progress();
        }
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        // Reads the QWindow's title, the one meant for the platform, rather than the widget's
        // property. The handle exists only once the window has been created, hence the wait before
        // it.
        QCOMPARE(shown->windowHandle()->title(), title);
        // Lets a started search end before the form is destroyed; the rows that started none pass
        // at once.
        QTRY_VERIFY_WITH_TIMEOUT(idle(form), kSearchTimeoutMs);
    }

    // The boxes the program shows carry its name.
    void messageBoxTitles_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("warning") << "warning";
        QTest::newRow("plain") << "plain";
        QTest::newRow("confirm") << "confirm";
    }

    // The prompt blocks in the box's own event loop, so the timer is set beforehand and fires
    // inside that loop: it reads the title, then clicks OK so that the call returns. The captured
    // locals are still alive then, as this function is waiting in the prompt.
    void messageBoxTitles() {
        QFETCH(QString, kind);
        DialogPrompts prompts;
        QString title;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            title = box->windowHandle()->title();
            box->button(QMessageBox::Ok)->click();
        });
        if (kind == QStringLiteral("warning")) prompts.warning(nullptr, QStringLiteral("text"));
        else if (kind == QStringLiteral("plain")) prompts.plain(nullptr, QStringLiteral("text"));
        else QVERIFY(prompts.confirm(nullptr, QStringLiteral("text")));
        QCOMPARE(title, QStringLiteral("Veskaro for Excel"));
    }
};

VESKARO_QTEST_MAIN(CaptionsTest)
#include "captions_test.moc"
