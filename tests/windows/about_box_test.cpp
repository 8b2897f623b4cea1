// The About window in each language, filled from the program's version information.
#include <QLabel>

#include "tests/app/qt_test_main.h"
#include "tests/windows/spoken_names.h"
#include "windows/About.h"

namespace {

struct Texts {
    QString title, product, version, comments, excel;
};

// The member order matters: the test lists these five texts against an expected list in the same
// order.
Texts shown(const TAboutBox& box) {
    return {box.windowTitle(), box.label("ProductName")->text(), box.label("Version")->text(),
            box.label("Comments")->text(), box.label("ExcelVersion")->text()};
}

const char* const kMaker = "Veskaro developers";
const char* const kCopyright = "(C) 2026 Veskaro developers";

}  // namespace

// Qt Test runs each private slot as a test, except that one ending in _data fills the table for
// its namesake, which then runs once per row. Names and types in QFETCH must match the columns
// added there.
class AboutBoxTest : public QObject {
    Q_OBJECT

private slots:
    void texts_data() {
        QTest::addColumn<double>("excelVersion");
        QTest::addColumn<int>("lang");
        QTest::addColumn<QStringList>("expected");
        // The order is title, product, version, comments, Excel version, as the comparison in
        // texts() builds it.
        const QStringList japanese{"バージョン情報", "Veskaro for Excel", "バージョン 1.0.0.0",
                                   "エクセルドキュメント検索アプリケーション", "Excel Version 16"};
        const QStringList english{"Version information", "Veskaro for Excel", "Version 1.0.0.0",
                                  "Search Excel document application software", "Excel Version 16"};
        QTest::newRow("Japanese") << 16.0 << 1 << japanese;
        QTest::newRow("English") << 16.0 << 2 << english;
        // Only 1 selects Japanese; 7 and 0 show that values on either side of the known ones fall
        // to English.
        QTest::newRow("any other value is English") << 16.0 << 7 << english;
        QTest::newRow("zero is English") << 16.0 << 0 << english;
        QStringList noEngine = japanese;
        // Only the last text changes when the version is zero. It is shown as a plain 0, just as
        // 16.0 is shown as 16, without decimals.
        noEngine[4] = QStringLiteral("Excel Version 0");
        QTest::newRow("no engine") << 0.0 << 1 << noEngine;
    }

    void texts() {
        QFETCH(double, excelVersion);
        QFETCH(int, lang);
        QFETCH(QStringList, expected);
        TAboutBox box(excelVersion, lang);
        const Texts t = shown(box);
        // QCOMPARE is a macro, and braces do not shield commas from the preprocessor, so the list
        // needs its own pair of parentheses.
        QCOMPARE((QStringList{t.title, t.product, t.version, t.comments, t.excel}), expected);
        QCOMPARE(box.label("Auther")->text(), QString::fromUtf8(kMaker));
        QCOMPARE(box.label("Copyright")->text(), QString::fromUtf8(kCopyright));
        // This holds for the row with version 0 too: a missing engine does not count as a failure
        // to fill the window.
        QCOMPARE(box.fillError(), QString());
    }

    void fixedSizeDialogWithIcon() {
        TAboutBox box(16, 1);
        QCOMPARE(box.size(), QSize(376, 212));
        // Equal minimum and maximum sizes are what keep the user from resizing the window.
        QCOMPARE(box.minimumSize(), box.maximumSize());
        QVERIFY(box.windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(!box.label("ProgramIcon")->pixmap().isNull());
    }

    void everyControlHasASpokenName_data() {
        QTest::addColumn<int>("lang");
        QTest::addColumn<QString>("icon");
        QTest::newRow("Japanese") << 1 << "プログラムのアイコン";
        QTest::newRow("English") << 2 << "Program icon";
    }

    void everyControlHasASpokenName() {
        QFETCH(int, lang);
        QFETCH(QString, icon);
        TAboutBox box(16, lang);
        const QMap<QString, QString> names = windowstest::spokenNames(box);
        // Checked first because an empty map would also have no unspoken names, and the next
        // comparison would then pass without having looked at any control.
        QVERIFY(names.contains(QStringLiteral("OKButton")));
        QCOMPARE(windowstest::unspoken(names), QStringList{});
        // The icon has no text of its own to be read out, so its spoken name must follow the
        // language.
        QCOMPARE(names.value(QStringLiteral("ProgramIcon")), icon);
    }
};

VESKARO_QTEST_MAIN(AboutBoxTest)
#include "about_box_test.moc"
