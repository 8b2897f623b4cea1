#include "app/status_line.h"

#include <QEvent>
#include <QLabel>
#include <QStatusBar>

#include "intake/language_table.h"

namespace {

// A cell's text in the status bar: enough to recognise it, leaving room for the
// other keywords' places; the tooltip has it whole.
constexpr int kCellTextInBar = 40;

}  // namespace

StatusLine::StatusLine(QStatusBar& bar) : QObject(&bar), bar_(bar), label_(new QLabel(&bar)) {
    label_->setObjectName(QStringLiteral("StatusText"));
    // The text is cut to the bar, so it never widens the window.
    label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label_->setTextFormat(Qt::PlainText);
    label_->setContentsMargins(4, 0, 4, 0);
    bar_.addWidget(label_, 1);
    label_->installEventFilter(this);
}

void StatusLine::setLanguage(int lang) {
    lang_ = lang;
    show();
}

void StatusLine::clear() {
    run_.reset();
    row_.reset();
    hiddenSheet_.reset();
    show();
}

void StatusLine::runEnded(veskaro::app::RunEnd end) {
    run_ = std::move(end);
    show();
}

void StatusLine::rowSelected(const veskaro::worker::TsearchResult* row) {
    hiddenSheet_.reset();
    if (row) row_ = *row;
    else row_.reset();
    show();
}

void StatusLine::hiddenSheetOpening(const std::string& sheet) {
    hiddenSheet_ = sheet;
    show();
}

QString StatusLine::text() const {
    if (hiddenSheet_) return veskaro::app::HiddenSheetOpenedText(lang_, *hiddenSheet_);
    if (row_) {
        const QString where = veskaro::app::WhereText(lang_, *row_, kCellTextInBar);
        if (!where.isEmpty()) return where;
    }
    return run_ ? veskaro::app::RunEndText(lang_, *run_) : QString();
}

void StatusLine::show() {
    const QString whole = text();
    const QString shown = label_->fontMetrics().elidedText(whole, Qt::ElideRight, label_->contentsRect().width());
    label_->setText(shown);
    // What the cut left out.
    label_->setToolTip(shown == whole ? QString() : whole);
    // A screen reader names the line by its role and reads the whole of it, uncut.
    label_->setAccessibleName(lang_ == veskaro::intake::kLangEnglish ? QStringLiteral("Status")
                                                                      : QStringLiteral("状態"));
    label_->setAccessibleDescription(whole);
}

bool StatusLine::eventFilter(QObject* watched, QEvent* event) {
    if (watched == label_ && event->type() == QEvent::Resize) show();
    return QObject::eventFilter(watched, event);
}
