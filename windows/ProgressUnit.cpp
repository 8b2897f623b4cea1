#include "windows/ProgressUnit.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>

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
    NameForScreenReaders(false);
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
    // A close asked for by the window system (the title bar, Alt+F4) or anyone else
    // would hide the only Cancel while the search runs on behind a disabled main
    // window. Only the owner, once the search has ended, closes the window.
    if (!closing_) {
        event->ignore();
        return;
    }
    emit closed();
    event->accept();
}

bool TProgressForm::Close() {
    closing_ = true;
    const bool closed = close();
    closing_ = false;
    return closed;
}

void TProgressForm::keyPressEvent(QKeyEvent* event) {
    // Esc is Cancel; a click does nothing on a disabled button, so a search being
    // cancelled is not asked twice.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        ui->CancelButton->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TProgressForm::NameForScreenReaders(bool english) {
    // The labels speak what they show (a path, a percentage); the description says
    // which of them it is.
    ui->lblBook->setAccessibleDescription(english ? QStringLiteral("Workbook") : QStringLiteral("ブック"));
    ui->lblSheet->setAccessibleDescription(english ? QStringLiteral("Sheet") : QStringLiteral("シート"));
    ui->lblDir->setAccessibleDescription(english ? QStringLiteral("Folder") : QStringLiteral("フォルダ"));
    ui->Label1->setAccessibleDescription(english ? QStringLiteral("Progress") : QStringLiteral("進捗"));
    ui->ProgressBar1->setAccessibleName(english ? QStringLiteral("Progress") : QStringLiteral("進捗"));
    // The caption reads キャンセル in both languages; an English voice is given the
    // word it can say.
    ui->CancelButton->setAccessibleName(english ? QStringLiteral("Cancel") : QStringLiteral("キャンセル"));
}

QLabel* TProgressForm::Label1() const { return ui->Label1; }
QLabel* TProgressForm::lblBook() const { return ui->lblBook; }
QLabel* TProgressForm::lblSheet() const { return ui->lblSheet; }
QLabel* TProgressForm::lblDir() const { return ui->lblDir; }
QProgressBar* TProgressForm::ProgressBar1() const { return ui->ProgressBar1; }
QPushButton* TProgressForm::CancelButton() const { return ui->CancelButton; }
