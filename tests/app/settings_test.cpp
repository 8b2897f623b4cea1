// The language kept between runs, and uninstalling, which removes it for good.
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include "app/settings_store.h"
#include "tests/app/app_fixture.h"
#include "tests/app/fake_prompts.h"
#include "tests/app/qt_test_main.h"

using namespace apptest;

namespace {

// "en" or "ja" when the marks and the captions agree on one language.
QString language(const TForm1& form) {
    const bool en = ui(form).chkEnglish->isChecked(), ja = ui(form).chkJapanese->isChecked();
    const QString button = ui(form).btnSearch->text();
    if (en && !ja && button == QStringLiteral("Find!")) return QStringLiteral("en");
    if (ja && !en && button == QStringLiteral("検索")) return QStringLiteral("ja");
    return QStringLiteral("mixed: en=%1 ja=%2 button=%3").arg(en).arg(ja).arg(button);
}

}  // namespace

class SettingsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ConfigHome> home_;

private slots:
    void init() { home_ = std::make_unique<ConfigHome>(); }
    void cleanup() { home_.reset(); }

    void closingKeepsTheLanguageForTheNextStart() {
        FakePrompts prompts;
        {
            TForm1 form({}, &prompts);
            QCOMPARE(language(form), QStringLiteral("ja"));
            ui(form).chkEnglish->trigger();
            QVERIFY(!QFileInfo::exists(home_->settingsFile()));  // nothing is written before closing
            QVERIFY(form.close());
        }
        QCOMPARE(home_->storedLang(), QStringLiteral("2"));
        TForm1 next({}, &prompts);
        QCOMPARE(language(next), QStringLiteral("en"));
        QCOMPARE(prompts.calls, QStringList{});
    }

    void storedValue_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("2") << "2" << "en";
        QTest::newRow("1") << "1" << "ja";
        QTest::newRow("not a number") << "abc" << "ja";
        QTest::newRow("empty") << "" << "ja";
        QTest::newRow("fraction") << "2.5" << "ja";
        QTest::newRow("other number") << "7" << "ja";
    }

    void storedValue() {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        home_->writeLang(stored);
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        QCOMPARE(language(form), shown);
        QCOMPARE(prompts.calls, QStringList{});
    }

    // Set by hand like the viewer: taken when it is a code page the engine reads
    // legacy text in, else the engine guesses.
    void legacyCodePage_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("taken");
        QTest::newRow("Cyrillic") << QVariant(QStringLiteral("1251")) << 1251;
        QTest::newRow("Japanese, padded") << QVariant(QStringLiteral(" 932 ")) << 932;
        QTest::newRow("a DOS page") << QVariant(QStringLiteral("437")) << 0;
        QTest::newRow("not a number") << QVariant(QStringLiteral("cp1251")) << 0;
        QTest::newRow("too large") << QVariant(QStringLiteral("66786")) << 0;
        QTest::newRow("none") << QVariant() << 0;
    }

    void legacyCodePage() {
        QFETCH(QVariant, stored);
        QFETCH(int, taken);
        {
            QSettings store(QStringLiteral("Pelvorin"), QStringLiteral("sub"));
            if (stored.isValid()) store.setValue(QStringLiteral("legacyCodePage"), stored);
            store.sync();
        }
        TSettings settings;
        LoadSettings(settings);
        QCOMPARE(int{settings.legacyCodePage}, taken);
    }

    // Set by hand too: the index stays on unless plainly turned off, a folder is
    // taken as a place under the home folder, and a bound the command line would
    // refuse is the default.
    void localIndex_data() {
        QTest::addColumn<QString>("index");
        QTest::addColumn<QString>("dir");
        QTest::addColumn<QString>("maxMiB");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("mib");
        const QString none;  // the value is not in the file
        const QString home = QDir::homePath();
        QTest::newRow("nothing set") << none << none << none << true << "" << 2048;
        QTest::newRow("false, own folder, a bound")
            << "false" << "/var/tmp/idx/" << "512" << false << "/var/tmp/idx" << 512;
        QTest::newRow("0, the largest bound") << "0" << "" << "1073741824" << false << "" << 1073741824;
        QTest::newRow("Off, relative folder") << "Off" << "cache/idx" << "0" << false << home + "/cache/idx" << 2048;
        QTest::newRow("no") << "no" << none << "-5" << false << "" << 2048;
        QTest::newRow("true") << "true" << none << "1073741825" << true << "" << 2048;
        QTest::newRow("mistyped stays on") << "flase" << none << "lots" << true << "" << 2048;
        QTest::newRow("empty stays on") << "" << none << "2.5" << true << "" << 2048;
    }

    void localIndex() {
        QFETCH(QString, index);
        QFETCH(QString, dir);
        QFETCH(QString, maxMiB);
        QFETCH(bool, on);
        QFETCH(QString, folder);
        QFETCH(int, mib);
        // Written as a user editing the file would, text and all.
        QDir().mkpath(home_->organisationFolder());
        QFile file(home_->settingsFile());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QByteArray text = "[General]\nlang=2\n";
        if (!index.isNull()) text += "index=" + index.toUtf8() + "\n";
        if (!dir.isNull()) text += "indexDir=" + dir.toUtf8() + "\n";
        if (!maxMiB.isNull()) text += "indexMaxMiB=" + maxMiB.toUtf8() + "\n";
        file.write(text);
        file.close();
        TSettings settings;
        settings.index = !on;
        settings.indexDir = QStringLiteral("/left/over");
        settings.indexMaxMiB = 1;
        LoadSettings(settings);
        QCOMPARE(settings.index, on);
        QCOMPARE(settings.indexDir, folder);
        QCOMPARE(settings.indexMaxMiB, mib);
        QCOMPARE(settings.lang, 2);
        // Closing writes the language only: what the user set by hand stays as written.
        FakePrompts prompts;
        {
            TForm1 form({}, &prompts);
            QVERIFY(form.close());
        }
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString kept = QString::fromUtf8(file.readAll());
        for (const QString& line : QString::fromUtf8(text).split('\n', Qt::SkipEmptyParts))
            QVERIFY2(kept.contains(line), qPrintable(kept));
    }

    // The team index's values, set by hand as a user would write them into the file:
    // a connection string with a password and pairs that are not two absolute
    // folders are kept as written but make the team index unused.
    void teamIndex_data() {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("roots");
        QTest::addColumn<bool>("passwordRefused");
        QTest::addColumn<QStringList>("rootsRefused");
        QTest::addColumn<bool>("used");
        const QStringList none;
        QTest::newRow("nothing set") << QByteArray() << "" << "" << false << none << false;
        QTest::newRow("roots without a server")
            << QByteArray("serverRoots=/srv/share=/mnt/share\n") << "" << "/srv/share=/mnt/share" << false << none
            << false;
        // Qt's settings file takes an unquoted ';' for a comment's start, and an
        // unquoted ',' for a list's: the pairs of a list are pairs all the same.
        QTest::newRow("unquoted ';' ends the value")
            << QByteArray("server=host=a\nserverRoots=/srv/share=/mnt/share;/srv/b=/mnt/b\n") << "host=a"
            << "/srv/share=/mnt/share" << false << none << true;
        QTest::newRow("pairs separated by ','")
            << QByteArray("server=host=a\nserverRoots=/srv/share=/mnt/share, /srv/b=/mnt/b\n") << "host=a"
            << "/srv/share=/mnt/share;/srv/b=/mnt/b" << false << none << true;
        QTest::newRow("connection string, quoted, two pairs")
            << QByteArray("server=\"host=db.example port=5433 dbname=team\"\n"
                          "serverRoots=\"/srv/share=/mnt/share; /srv/b = /home/b\"\n")
            << "host=db.example port=5433 dbname=team" << "/srv/share=/mnt/share; /srv/b = /home/b" << false << none
            << true;
        QTest::newRow("URL, unquoted") << QByteArray("server=postgresql://desk@db.example/team\n")
                                      << "postgresql://desk@db.example/team" << "" << false << none << true;
        // Qt reads an unquoted ',' as a list: several hosts are one text all the same.
        QTest::newRow("several hosts") << QByteArray("server=host=a,b dbname=team\n") << "host=a,b dbname=team" << ""
                                       << false << none << true;
        QTest::newRow("password in a connection string")
            << QByteArray("server=\"host=db.example password=secret dbname=team\"\n")
            << "host=db.example password=secret dbname=team" << "" << true << none << false;
        QTest::newRow("password in a URL") << QByteArray("server=postgresql://desk:secret@db.example/team\n")
                                          << "postgresql://desk:secret@db.example/team" << "" << true << none << false;
        QTest::newRow("an empty password is none")
            << QByteArray("server=\"host=db.example password=''\"\n") << "host=db.example password=''" << "" << false
            << none << true;
        QTest::newRow("pairs that are not two absolute folders")
            << QByteArray("server=host=db.example\nserverRoots=\"/srv/share=/mnt/share;srv/b=/mnt/b;/srv/c\"\n")
            << "host=db.example" << "/srv/share=/mnt/share;srv/b=/mnt/b;/srv/c" << false
            << QStringList{"srv/b=/mnt/b", "/srv/c"} << false;
    }

    void teamIndex() {
        QFETCH(QByteArray, lines);
        QFETCH(QString, server);
        QFETCH(QString, roots);
        QFETCH(bool, passwordRefused);
        QFETCH(QStringList, rootsRefused);
        QFETCH(bool, used);
        QDir().mkpath(home_->organisationFolder());
        QFile file(home_->settingsFile());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QByteArray text = "[General]\nlang=2\n" + lines;
        file.write(text);
        file.close();
        TSettings settings;
        settings.server = QStringLiteral("left over");
        settings.serverPasswordRefused = !passwordRefused;
        settings.serverRootsRefused = QStringList{"left over"};
        LoadSettings(settings);
        QCOMPARE(settings.server, server);
        QCOMPARE(settings.serverRoots, roots);
        QCOMPARE(settings.serverPasswordRefused, passwordRefused);
        QCOMPARE(settings.serverRootsRefused, rootsRefused);
        QCOMPARE(settings.teamIndex(), used);
        // Closing writes the language, and Qt spells the whole file its own way; the
        // values read the same after it.
        FakePrompts prompts;
        {
            TForm1 form({}, &prompts);
            QVERIFY(form.close());
        }
        TSettings again;
        LoadSettings(again);
        QCOMPARE(again.server, server);
        QCOMPARE(again.serverRoots, roots);
        QCOMPARE(again.teamIndex(), used);
    }

    // A packaged program is removed by the package manager; deleting its file by hand
    // would break the package database. The list names the program the test says.
    void uninstallAdviceFollowsHowTheProgramWasInstalled_data() {
        QTest::addColumn<bool>("listed");
        QTest::addColumn<int>("lang");
        QTest::addColumn<QString>("advice");
        QTest::newRow("package, English") << true << 2
            << "This program was installed as a package: remove it with \"sudo apt remove veskaro\" after OK button click.";
        QTest::newRow("package, Japanese") << true << 1
            << "このプログラムはパッケージで導入されています。OKをクリックしてから、「sudo apt remove veskaro」で削除してください";
        QTest::newRow("own folder, English") << false << 2
            << "delete this executable file(%1) after OK button click.";
        QTest::newRow("own folder, Japanese") << false << 1 << "OKをクリックして、このファイル(%1)を削除してください";
    }

    void uninstallAdviceFollowsHowTheProgramWasInstalled() {
        QFETCH(bool, listed);
        QFETCH(int, lang);
        QFETCH(QString, advice);
        home_->writeLang(QString::number(lang));
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath("usr/bin"));
        const QString program = root.path() + "/usr/bin/veskaro";
        QFile list(root.path() + "/veskaro.list");
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write((root.path() + "/usr/bin/veskaro-grep\n").toUtf8());
        if (listed) list.write((program + "\n").toUtf8());
        list.close();
        FakePrompts prompts;
        prompts.confirmAnswer = false;
        TForm1 form({}, &prompts);
        form.appFilename = program;
        form.packageFileList = list.fileName();
        ui(form).smUninstall->trigger();
        QCOMPARE(prompts.calls, QStringList{"confirm: " + (listed ? advice : advice.arg(program))});
    }

    // The test program runs from the build tree, which no package lists.
    void theBuildTreesProgramIsToldToBeDeletedByHand() {
        FakePrompts prompts;
        prompts.confirmAnswer = false;
        TForm1 form({}, &prompts);
        QCOMPARE(form.packageFileList, QStringLiteral("/var/lib/dpkg/info/veskaro.list"));
        ui(form).smUninstall->trigger();
        QCOMPARE(prompts.calls, QStringList{"confirm: OKをクリックして、このファイル(" + form.appFilename +
                                                ")を削除してください"});
    }

    void uninstallCancelledChangesNothing() {
        home_->writeLang("2");
        FakePrompts prompts;
        prompts.confirmAnswer = false;
        TForm1 form({}, &prompts);
        ui(form).smUninstall->trigger();
        QCOMPARE(prompts.calls, QStringList{"confirm: delete this executable file(" + form.appFilename +
                                            ") after OK button click."});
        QVERIFY(!uninstalled);
        QCOMPARE(home_->storedLang(), QStringLiteral("2"));
        ui(form).chkJapanese->trigger();
        QVERIFY(form.close());
        QCOMPARE(home_->storedLang(), QStringLiteral("1"));
    }

    void uninstallConfirmedRemovesTheSettingsForGood() {
        home_->writeLang("2");
        QDir(home_->organisationFolder()).mkpath("other");  // whatever else is kept there goes too
        FakePrompts prompts;
        {
            TForm1 form({}, &prompts);
            ui(form).chkJapanese->trigger();
            ui(form).smUninstall->trigger();
            QCOMPARE(prompts.calls, QStringList{"confirm: OKをクリックして、このファイル(" + form.appFilename +
                                                ")を削除してください"});
            QVERIFY(uninstalled);
            QVERIFY(!QFileInfo::exists(home_->organisationFolder()));
            ui(form).chkEnglish->trigger();
            QVERIFY(form.close());
            QVERIFY(!QFileInfo::exists(home_->organisationFolder()));
        }
        TForm1 next({}, &prompts);
        QCOMPARE(language(next), QStringLiteral("ja"));
        QVERIFY(!uninstalled);
        QCOMPARE(prompts.calls.size(), 1);
    }
};

VESKARO_QTEST_MAIN(SettingsTest)
#include "settings_test.moc"
