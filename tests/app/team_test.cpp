// The window's searches and the team index: whatever the server does, the rows are
// those of a search without it; a server that cannot be asked, or settings that
// cannot be used, are said in the error list once, and a server that answered
// says in the status bar how fresh its index is.
//
// The search through a real server runs when the environment names one (see
// tests/scripts/team_window_test.sh, which starts a throwaway cluster for it).
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>

#include "app/status_line.h"
#include "team/team_index.h"
#include "tests/app/app_fixture.h"
#include "tests/app/fake_prompts.h"
#include "tests/app/qt_test_main.h"

using namespace apptest;

namespace {

// Nothing listens on port 1: the connection is refused at once.
const QString kServerDown = QStringLiteral("host=127.0.0.1 port=1 connect_timeout=2 dbname=team");

QString status(const TForm1& form) { return form.statusLine().text(); }

QStringList rows(const TForm1& form) {
    QStringList out;
    for (int row = 0; row < ui(form).ListView1->topLevelItemCount(); ++row) out << rowTexts(form, row).join('|');
    return out;
}

QStringList memoLines(const TForm1& form) {
    const QString text = ui(form).memoLog->toPlainText();
    return text.isEmpty() ? QStringList{} : text.split('\n');
}

void setByHand(const QString& name, const QVariant& value) {
    QSettings store(QStringLiteral("Pelvorin"), QStringLiteral("sub"));
    store.setValue(name, value);
    store.sync();
}

QString environment(const char* name) { return qEnvironmentVariable(name); }

}  // namespace

class TeamTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ConfigHome> home_;
    std::unique_ptr<QTemporaryDir> dir_;
    QString root_;

    QString file(const QString& name) const { return root_ + QLatin1Char('/') + name; }

    // A hit in a cell and one in a text box, a workbook without one (which a server
    // that knows it passes over) and one that is no workbook.
    bool writeFolder(bool broken) const {
        if (!(writeBook(file("a.xlsx"), "S", "Grand total") && writeBook(file("c-none.xlsx"), "S", "nothing here") &&
              QDir().mkpath(file("d")) && writeTextBoxBook(file("d/box.xlsx"), "T", "total due")))
            return false;
        if (!broken) return true;
        QFile cut(file("b-broken.xlsx"));
        return cut.open(QIODevice::WriteOnly) && cut.write("PK\x03\x04 cut short") > 0;
    }

    static bool searched(TForm1& form, const QString& targets, const QString& keywords) {
        search(form, targets, keywords);
        return QTest::qWaitFor([&] { return idle(form); }, kSearchTimeoutMs);
    }

    // The rows and error lines of the search without a server, in a window of its
    // own that is gone before the caller's starts.
    bool baseline(bool english, QStringList& rowsOut, QStringList& memoOut) {
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        if (english) form.chkEnglishClick();
        if (!searched(form, root_, QStringLiteral("total"))) return false;
        rowsOut = rows(form);
        memoOut = memoLines(form);
        return prompts.calls.isEmpty();
    }

private slots:
    void init() {
        home_ = std::make_unique<ConfigHome>();
        dir_ = std::make_unique<QTemporaryDir>();
        root_ = dir_->path() + QStringLiteral("/root");
        QVERIFY(QDir().mkpath(root_));
    }
    void cleanup() {
        dir_.reset();
        home_.reset();
    }

    // Each search that cannot ask the server says so once, in the window's language,
    // among the lines it would have had anyway; the rows are the same, the status
    // says nothing of the server, and the wait is not the connection's timeout.
    void serverThatIsDown_data() {
        QTest::addColumn<bool>("english");
        QTest::addColumn<bool>("localIndex");
        QTest::addColumn<QString>("notice");
        QTest::newRow("English") << true << true
                                 << "Team index: not used for this search: connection to server at \"127.0.0.1\", "
                                    "port 1 failed: Connection refused";
        QTest::newRow("Japanese, no local index")
            << false << false
            << "チームインデックス: この検索には使いません（connection to server at \"127.0.0.1\", port 1 failed: "
               "Connection refused";
    }

    void serverThatIsDown() {
        QFETCH(bool, english);
        QFETCH(bool, localIndex);
        QFETCH(QString, notice);
        QVERIFY(writeFolder(true));
        if (!localIndex) setByHand(QStringLiteral("index"), QStringLiteral("off"));
        QStringList expectedRows, expectedMemo;
        QVERIFY(baseline(english, expectedRows, expectedMemo));
        QCOMPARE(expectedRows.size(), 2);
        QCOMPARE(expectedMemo, QStringList{"<Open Error> " + file("b-broken.xlsx")});

        setByHand(QStringLiteral("server"), kServerDown);
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        if (english) form.chkEnglishClick();
        veskaro::team::TeamIndex* team = nullptr;
        for (int run = 0; run < 2; ++run) {
            QElapsedTimer clock;
            clock.start();
            QVERIFY(searched(form, root_, QStringLiteral("total")));
            QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
            QCOMPARE(rows(form), expectedRows);
            QStringList memo = memoLines(form);
            const QStringList said = memo.filter(notice);
            QCOMPARE(said.size(), 1);
            QVERIFY2(said.first().startsWith(notice), qPrintable(said.first()));
            // The tail names what answers instead.
            const QString instead = english ? (localIndex ? QStringLiteral("; the local index and the files answer")
                                                          : QStringLiteral("; the files are read"))
                                            : (localIndex ? QStringLiteral("。ローカルのインデックスとファイルから探します")
                                                          : QStringLiteral("。ファイルを読んで探します"));
            QVERIFY2(said.first().endsWith(instead), qPrintable(said.first()));
            memo.removeOne(said.first());
            QCOMPARE(memo, expectedMemo);
            QVERIFY2(!status(form).contains(english ? QStringLiteral("Team index") : QStringLiteral("チーム")),
                     qPrintable(status(form)));
            // One team index for the window's life, like the local one.
            QVERIFY(form.teamIndex());
            if (run == 0) team = form.teamIndex();
            QCOMPARE(form.teamIndex(), team);
            QCOMPARE(form.localIndex() != nullptr, localIndex);
        }
        QCOMPARE(prompts.calls, QStringList{});
    }

    // A setting that makes the server unusable is said once, at the first search,
    // and no connection is tried; the searches go on as without it.
    void settingsThatAreRefused_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("roots");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("notice");
        const QString withPassword = QStringLiteral("host=127.0.0.1 port=1 dbname=team password=secret");
        const QString badRoots = QStringLiteral("/srv/share=/mnt/share;share=/mnt/s;/srv/b");
        QTest::newRow("password, English")
            << withPassword << "" << true
            << "Team index: not used: the setting \"server\" holds a password, which belongs in ~/.pgpass or "
               "PGPASSWORD, not in a settings file";
        QTest::newRow("password, Japanese")
            << withPassword << "" << false
            << "チームインデックス: 使いません。設定「server」にパスワードが書かれています。パスワードは設定ファイル"
               "ではなく ~/.pgpass か PGPASSWORD に置いてください";
        QTest::newRow("bad pairs, English")
            << kServerDown << badRoots << true
            << "Team index: not used: in the setting \"serverRoots\", these are not SERVER_FOLDER=FOLDER with both "
               "folders absolute: share=/mnt/s; /srv/b";
        QTest::newRow("bad pairs, Japanese")
            << kServerDown << badRoots << false
            << "チームインデックス: 使いません。設定「serverRoots」の次の組は「サーバーのフォルダー=このコンピューターの"
               "フォルダー」（どちらも絶対パス）になっていません: share=/mnt/s; /srv/b";
    }

    void settingsThatAreRefused() {
        QFETCH(QString, server);
        QFETCH(QString, roots);
        QFETCH(bool, english);
        QFETCH(QString, notice);
        QVERIFY(writeFolder(false));
        QStringList expectedRows, expectedMemo;
        QVERIFY(baseline(english, expectedRows, expectedMemo));
        QCOMPARE(expectedMemo, QStringList{});

        setByHand(QStringLiteral("server"), server);
        if (!roots.isEmpty()) setByHand(QStringLiteral("serverRoots"), roots);
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        if (english) form.chkEnglishClick();
        QVERIFY(searched(form, root_, QStringLiteral("total")));
        QCOMPARE(rows(form), expectedRows);
        QCOMPARE(memoLines(form), QStringList{notice});
        QVERIFY(!form.teamIndex());
        QVERIFY(searched(form, root_, QStringLiteral("total")));
        QCOMPARE(rows(form), expectedRows);
        QCOMPARE(memoLines(form), QStringList{});
        QVERIFY(!form.teamIndex());
        QCOMPARE(prompts.calls, QStringList{});
    }

    // Through a real server that indexed the folder under another name: the same
    // rows and error lines as a search that reads every workbook, some workbook
    // passed over on the server's word, and the status bar saying how fresh the
    // server's index is, in both languages.
    void realServer() {
        const QString desk = environment("VESKARO_TEST_TEAM_DESK_DB");
        const QString indexer = environment("VESKARO_TEST_TEAM_INDEXER_DB");
        const QString indexerPass = environment("VESKARO_TEST_TEAM_INDEXER_PGPASS");
        const QString indexd = environment("VESKARO_TEST_TEAM_INDEXD");
        if (desk.isEmpty() || indexer.isEmpty() || indexd.isEmpty())
            QSKIP("no server named (VESKARO_TEST_TEAM_DESK_DB, VESKARO_TEST_TEAM_INDEXER_DB, VESKARO_TEST_TEAM_INDEXD)");
        QVERIFY(writeFolder(true));
        // The server knows the folder by a name of its own.
        const QString serverRoot = dir_->path() + QStringLiteral("/server-side");
        QVERIFY(QFile::link(root_, serverRoot));
        // A share of the server's that the search leaves alone, and says nothing of.
        const QString otherRoot = dir_->path() + QStringLiteral("/other");
        QVERIFY(QDir().mkpath(otherRoot) && writeBook(otherRoot + QStringLiteral("/e.xlsx"), "S", "total"));
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!indexerPass.isEmpty()) env.insert(QStringLiteral("PGPASSFILE"), indexerPass);
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::ForwardedChannels);
        run.start(indexd, {QStringLiteral("--database"), indexer, QStringLiteral("--once"), QStringLiteral("--root"),
                           serverRoot, QStringLiteral("--root"), otherRoot});
        QVERIFY(run.waitForFinished(300000));
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.exitCode(), 0);

        setByHand(QStringLiteral("index"), QStringLiteral("off"));
        QStringList expectedRows, expectedMemo;
        QVERIFY(baseline(true, expectedRows, expectedMemo));
        QCOMPARE(expectedRows.size(), 2);

        setByHand(QStringLiteral("server"), desk);
        setByHand(QStringLiteral("serverRoots"), serverRoot + QLatin1Char('=') + root_);
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        form.chkEnglishClick();
        QVERIFY(searched(form, root_, QStringLiteral("total")));
        QCOMPARE(rows(form), expectedRows);
        QCOMPARE(memoLines(form), expectedMemo);
        QVERIFY(form.teamIndex());
        const veskaro::team::TeamStats stats = form.teamIndex()->stats();
        QVERIFY(stats.asked);
        QCOMPARE(stats.passedOver, 1);  // c-none.xlsx
        QCOMPARE(stats.roots.size(), 2u);

        const QString walked = QRegularExpression::escape(serverRoot) +
                               QStringLiteral(" walked \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d UTC$");
        QVERIFY2(QRegularExpression(QStringLiteral("^2 rows in \\d+\\.\\d s\\. Team index: ") + walked)
                     .match(status(form))
                     .hasMatch(),
                 qPrintable(status(form)));
        QCOMPARE(form.statusLine().label()->accessibleDescription(), status(form));
        form.chkJapaneseClick();
        QVERIFY2(QRegularExpression(QStringLiteral("^2 件 / \\d+\\.\\d 秒。チームインデックス: ") +
                                    QRegularExpression::escape(serverRoot) +
                                    QStringLiteral(" は \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d UTC に巡回済み$"))
                     .match(status(form))
                     .hasMatch(),
                 qPrintable(status(form)));

        // A search of file names alone asks no server, and says nothing of one.
        ui(form).chkText->setChecked(false);
        ui(form).chkFilename->setChecked(true);
        QVERIFY(searched(form, root_, QStringLiteral("box")));
        QCOMPARE(ui(form).ListView1->topLevelItemCount(), 1);
        QVERIFY2(!status(form).contains(QStringLiteral("チーム")), qPrintable(status(form)));
        QCOMPARE(prompts.calls, QStringList{});
    }
};

VESKARO_QTEST_MAIN(TeamTest)
#include "team_test.moc"
