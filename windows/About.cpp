#include "windows/About.h"

#include <QLocale>
#include <QPixmap>
#include <stdexcept>

#include "ui_About.h"
#include "version/version_info.h"

namespace {

QString versionString(std::uint8_t key) {
    std::string text;
    veskaro::version::ReadVersionString(key, text);
    return QString::fromStdString(text);
}

}  // namespace

TAboutBox::TAboutBox(double excelVersion, int lang, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TAboutBox>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(376, 212);
    QFont font = ui->Panel1->font();
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic"),
                      QStringLiteral("IPAGothic")});
    font.setPixelSize(13);
    for (QLabel* l : ui->Panel1->findChildren<QLabel*>()) l->setFont(font);
    ui->ProgramIcon->setPixmap(QPixmap(QStringLiteral(":/icons/program.png")));
    // The picture has no text to speak; the labels speak what they show.
    ui->ProgramIcon->setAccessibleName(lang == 1 ? QStringLiteral("プログラムのアイコン") : QStringLiteral("Program icon"));
    try {
        FormCreate(excelVersion, lang);
    } catch (const std::exception& e) {
        // The rest of the filling is skipped; the window still opens.
        fillError_ = QString::fromUtf8(e.what());
    }
}

TAboutBox::~TAboutBox() = default;

QLabel* TAboutBox::label(const char* objectName) const { return findChild<QLabel*>(QString::fromLatin1(objectName)); }

void TAboutBox::FormCreate(double excelVersion, int lang) {
    // Keys: 9 ProductName, 3 FileVersion, 1 CompanyName, 5 LegalCopyright, 0 Comments.
    ui->ProductName->setText(versionString(9));
    ui->Version->setText(versionString(3));
    ui->Auther->setText(versionString(1));
    ui->Copyright->setText(versionString(5));
    ui->Comments->setText(versionString(0));
    ui->ExcelVersion->setText(QStringLiteral("Excel Version ") + QLocale::system().toString(excelVersion, 'g', 15));
    if (lang == 1) {
        setWindowTitle(QStringLiteral("バージョン情報"));
        ui->Version->setText(QStringLiteral("バージョン ") + ui->Version->text());
    } else {
        setWindowTitle(QStringLiteral("Version information"));
        ui->ProductName->setText(QStringLiteral("Veskaro for Excel"));
        ui->Comments->setText(QStringLiteral("Search Excel document application software"));
        ui->Version->setText(QStringLiteral("Version ") + ui->Version->text());
    }
}
