#pragma once
// The small window that goes with one search: what is being examined, how far the
// search has got, and a cancel button. It knows nothing of the search itself.
#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class TProgressForm;
}
class QLabel;
class QProgressBar;
class QPushButton;

class TProgressForm : public QWidget {
    Q_OBJECT
public:
    // `owner`, when given, is the window this one stays above and is centred over.
    explicit TProgressForm(QWidget* owner = nullptr);
    ~TProgressForm() override;

    using NotifyEvent = std::function<void(TProgressForm* sender)>;
    void setOnCancelRequested(NotifyEvent handler) { FOnCancelRequested = std::move(handler); }
    const NotifyEvent& OnCancelRequested() const { return FOnCancelRequested; }

    // Shows the window without blocking, ready for cancelling, centred over its owner.
    void Show();
    void UpdateProgress(int pos);
    // Closes the window (its closed signal is sent); used by the owner once the search
    // has ended. Any other close is refused, so Cancel cannot be lost.
    bool Close();
    // Names the controls for screen readers in the interface's language (Japanese
    // until told otherwise).
    void NameForScreenReaders(bool english);

    // Label texts; each label sizes itself to its text.
    void setLabelText(QLabel* label, const QString& text);

    QLabel* Label1() const;
    QLabel* lblBook() const;
    QLabel* lblSheet() const;
    QLabel* lblDir() const;
    QProgressBar* ProgressBar1() const;
    QPushButton* CancelButton() const;

signals:
    void closed();

public slots:
    void CancelButtonClick();

protected:
    // Refuses every close but Close(): the window system's, Alt+F4, close().
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<Ui::TProgressForm> ui;
    NotifyEvent FOnCancelRequested;
    bool closing_ = false;
};
