#pragma once
// The status bar's one line: how the last run ended, or where the selected row's
// keywords are, or a word before a hit opens. It keeps what it says, not the
// words, so a change of language says the same again in the other language, and
// a narrower window cuts the line rather than growing.
#include <QObject>
#include <QString>
#include <optional>
#include <string>

#include "app/status_texts.h"
#include "worker/search_result.h"

class QLabel;
class QStatusBar;

class StatusLine : public QObject {
public:
    explicit StatusLine(QStatusBar& bar);

    void setLanguage(int lang);
    // A new search: nothing said until it ends.
    void clear();
    void runEnded(veskaro::app::RunEnd end);
    // The selected row; none: the run's end is said again.
    void rowSelected(const veskaro::worker::TsearchResult* row);
    void hiddenSheetOpening(const std::string& sheet);

    // The whole line, before it is cut to the bar's width.
    QString text() const;
    QLabel* label() const { return label_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show();

    QStatusBar& bar_;
    QLabel* label_;
    int lang_ = 0;
    std::optional<veskaro::app::RunEnd> run_;
    std::optional<veskaro::worker::TsearchResult> row_;
    std::optional<std::string> hiddenSheet_;
};
