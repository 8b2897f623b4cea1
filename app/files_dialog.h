#pragma once
// The Select Files dialog: several workbooks may be chosen, and a typed name need
// not exist. Such a name goes to the targets as given; the search then says it is
// not there, as for any other missing target.
#include <QFileDialog>

class QPushButton;

class FilesDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit FilesDialog(QWidget* parent = nullptr);

    QPushButton* openButton() const;

public slots:
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool nameTyped() const;
};
