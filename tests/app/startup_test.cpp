// Starting the window with and without the workbook engine, where it opens, the items
// that are never shown, the names its controls go by, and the About box from the Help
// menu.
#include <QAccessible>
#include <QScreen>
#include <QTimer>

#include "tests/app/app_fixture.h"
#include "tests/app/fake_prompts.h"
#include "tests/app/qt_test_main.h"
#include "tests/windows/spoken_names.h"
#include "windows/About.h"

using namespace apptest;

Q_DECLARE_METATYPE(veskaro::worker::ApplicationFactory)

class StartupTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ConfigHome> home_;

private slots:
    void init() { home_ = std::make_unique<ConfigHome>(); }
    void cleanup() { home_.reset(); }

    void withoutEngine_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<veskaro::worker::ApplicationFactory>("factory");
        QTest::addColumn<QStringList>("boxes");
        const QStringList japanese{"plain: Microsoft Excel の起動に失敗しました。",
                                   "warning: Microsoft Excel がインストールされていません。"};
        const QStringList english{"plain: Failed to Microsoft Excel start up.",
                                  "warning: Microsoft Excel is not installed."};
        QTest::newRow("Japanese, engine fails") << "1" << noEngine() << japanese;
        QTest::newRow("Japanese, no engine object") << "1" << nullEngine() << japanese;
        QTest::newRow("English, engine fails") << "2" << noEngine() << english;
    }

    void withoutEngine() {
        QFETCH(QString, lang);
        QFETCH(veskaro::worker::ApplicationFactory, factory);
        QFETCH(QStringList, boxes);
        home_->writeLang(lang);
        FakePrompts prompts;
        TForm1 form({}, &prompts, factory);
        QCOMPARE(prompts.calls, boxes);
        QCOMPARE(form.excelVersion, 0.0);
    }

    void withEngine() {
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        QCOMPARE(prompts.calls, QStringList{});
        QCOMPARE(form.excelVersion, 16.0);
    }

    void searchWithoutEngineFindsNothing() {
        QTemporaryDir dir;
        QVERIFY(writeBook(dir.path() + "/a.xlsx", "S", "total"));
        FakePrompts prompts;
        TForm1 form({}, &prompts, noEngine());
        prompts.calls.clear();
        ui(form).memoLog->setPlainText(QStringLiteral("from before"));
        search(form, dir.path(), QStringLiteral("total"));
        QVERIFY(form.worker());
        QTRY_VERIFY_WITH_TIMEOUT(idle(form), kSearchTimeoutMs);
        QCOMPARE(ui(form).ListView1->topLevelItemCount(), 0);
        QCOMPARE(ui(form).memoLog->toPlainText(), QString());
        QVERIFY(!form.popupAttached());
        QVERIFY(ui(form).pnlSearchContainer->isEnabled());
        QCOMPARE(prompts.calls, QStringList{});
    }

    void stayOnTopItemIsNeverShown() {
        QTemporaryDir dir;
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        form.show();
        auto hidden = [&] { return !form.N5()->isVisible() && !ui(form).chkAlwaystop->isVisible(); };
        QVERIFY(form.N5()->isSeparator());
        QVERIFY(hidden());
        ui(form).chkEnglish->trigger();
        QVERIFY(hidden());
        search(form, dir.path(), QStringLiteral("total"));
        QTRY_VERIFY_WITH_TIMEOUT(idle(form), kSearchTimeoutMs);
        QVERIFY(hidden());
        QVERIFY(form.N4()->isVisible());
        QVERIFY(form.N4()->isSeparator());
    }

    void logFileIsNeverTheProgramItself() {
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        QVERIFY(!form.appFilename.isEmpty());
        // The program file here has no extension, as programs on this platform rarely do.
        QCOMPARE(form.logFilename, form.appFilename + QStringLiteral(".log"));
    }

    // Columns 0 to 4 share what the fixed last column leaves of the list's width,
    // from the first showing on.
    void columnsShareTheListWidthAtStart() {
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QTreeWidget* list = ui(form).ListView1;
        QTRY_VERIFY(list->columnWidth(1) > 40);
        QCOMPARE(list->columnWidth(5), 50);
        for (int column = 2; column < 5; ++column) QCOMPARE(list->columnWidth(column), list->columnWidth(1));
        QVERIFY(list->columnWidth(0) >= list->columnWidth(1));
        QVERIFY(list->columnWidth(0) < list->columnWidth(1) + 5);
    }

    void windowOpensCentredOnItsScreen() {
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Within a window frame's width: the platform adds its margins round the window.
        const QPoint offset = form.frameGeometry().center() - form.screen()->availableGeometry().center();
        QVERIFY2(qAbs(offset.x()) <= 8 && qAbs(offset.y()) <= 8,
                 qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
    }

    // A screen reader speaks each control by what a person reads: its caption, or
    // for a box the label above it; never its layout name. The names follow the
    // language; the layout names stay.
    void controlsHaveSpokenNamesInTheLanguage() {
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        const QMap<QString, QString> japanese = windowstest::spokenNames(form);
        for (const char* name : {"memoFile", "btnFileselect", "btnFolderselect", "edtSearchword", "btnSearch",
                                 "ListView1", "memoLog", "lblFileOrFolder", "lblSearchKeyword"})
            QVERIFY2(japanese.contains(QString::fromLatin1(name)), name);
        QCOMPARE(windowstest::unspoken(japanese), QStringList{});
        QCOMPARE(japanese.value("memoFile"), ui(form).lblFileOrFolder->text());
        QCOMPARE(japanese.value("edtSearchword"), ui(form).lblSearchKeyword->text());

        ui(form).chkEnglish->trigger();
        const QMap<QString, QString> english = windowstest::spokenNames(form);
        QCOMPARE(english.keys(), japanese.keys());
        QCOMPARE(windowstest::unspoken(english), QStringList{});
        QCOMPARE(english.value("memoFile"), QStringLiteral("Files / folder"));
        QCOMPARE(english.value("edtSearchword"), QStringLiteral("Search Words"));
        QStringList unchanged;
        for (const QString& name : japanese.keys())
            if (english.value(name) == japanese.value(name)) unchanged << name + QStringLiteral(": ") + english.value(name);
        QCOMPARE(unchanged, QStringList{});

        ui(form).chkJapanese->trigger();
        QCOMPARE(windowstest::spokenNames(form), japanese);
        QVERIFY(form.findChild<QWidget*>(QStringLiteral("memoFile")));
    }

    void versionItemOpensTheAboutBox() {
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        ui(form).smVerioninformation->trigger();  // no About box set: nothing happens
        TAboutBox about(form.excelVersion, settings.lang, &form);
        form.setAboutBox(&about);
        bool shown = false;
        QTimer::singleShot(0, &about, [&] {
            shown = about.isVisible();
            about.accept();
        });
        ui(form).smVerioninformation->trigger();
        QVERIFY(shown);
        QVERIFY(!about.isVisible());
    }
};

VESKARO_QTEST_MAIN(StartupTest)
#include "startup_test.moc"
