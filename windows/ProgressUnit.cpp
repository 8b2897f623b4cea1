#include "windows/ProgressUnit.h"

#include <QCloseEvent>
#include <QScreen>

#include "ui_ProgressUnit.h"

namespace {

const QString kCancelling = QStringLiteral("キャンセル中...");

}  // namespace

TProgressForm::TProgressForm(QWidget* owner) : QWidget(owner), ui(std::make_unique<Ui::TProgressForm>()) {
    ui->setupUi(this);
    // A window of its own that stays above its owner: a click on the owner must not
    // bury the only Cancel. Its title bar offers only a minimize button: the search
    // is ended by Cancel, never by closing the window.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint);
    for (QLabel* label : {ui->lblBook, ui->lblSheet, ui->lblDir, ui->Label1}) {
        QFont font = label->font();
        font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic"),
                          QStringLiteral("IPAGothic")});
        font.setPixelSize(label == ui->Label1 ? 12 : 13);
        label->setFont(font);
    }
    connect(ui->CancelButton, &QPushButton::clicked, this, &TProgressForm::CancelButtonClick);
}

TProgressForm::~TProgressForm() = default;

void TProgressForm::Show() {
    if (QWidget* owner = parentWidget()) {
        const QRect area = owner->frameGeometry();
        move(area.center() - rect().center());
    }
    show();
    ui->CancelButton->setEnabled(true);
}

void TProgressForm::UpdateProgress(int pos) {
    setLabelText(ui->Label1, QString::number(pos) + QStringLiteral("％"));
    ui->ProgressBar1->setValue(qBound(0, pos, 100));
}

void TProgressForm::setLabelText(QLabel* label, const QString& text) {
    label->setText(text);
    label->adjustSize();
}

void TProgressForm::CancelButtonClick() {
    ui->CancelButton->setEnabled(false);
    setWindowTitle(kCancelling);
    if (FOnCancelRequested) FOnCancelRequested(this);
}

void TProgressForm::closeEvent(QCloseEvent* event) {
    // Closing only hides the window; the search goes on and its owner frees it.
    emit closed();
    event->accept();
}

QLabel* TProgressForm::Label1() const { return ui->Label1; }
QLabel* TProgressForm::lblBook() const { return ui->lblBook; }
QLabel* TProgressForm::lblSheet() const { return ui->lblSheet; }
QLabel* TProgressForm::lblDir() const { return ui->lblDir; }
QProgressBar* TProgressForm::ProgressBar1() const { return ui->ProgressBar1; }
QPushButton* TProgressForm::CancelButton() const { return ui->CancelButton; }
