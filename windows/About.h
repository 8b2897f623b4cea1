#pragma once
// The About window: product, version, maker and copyright from the program's version
// information, and the workbook engine's version. Filled once, when it is made.
#include <QDialog>
#include <memory>

namespace Ui {
class TAboutBox;
}
class QLabel;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    // `lang` is the settings' language of the moment: 1 gives the Japanese texts,
    // anything else the English ones.
    TAboutBox(double excelVersion, int lang, QWidget* parent = nullptr);
    ~TAboutBox() override;

    QLabel* label(const char* objectName) const;
    // Set when filling failed; the message the user was shown.
    const QString& fillError() const { return fillError_; }

private:
    void FormCreate(double excelVersion, int lang);

    std::unique_ptr<Ui::TAboutBox> ui;
    QString fillError_;
};
