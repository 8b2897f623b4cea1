#pragma once
// The boxes and dialogs the main window shows the user, behind one interface so that
// tests can answer them.
#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

class Prompts {
public:
    virtual ~Prompts() = default;
    // A warning box with a single OK button.
    virtual void warning(QWidget* parent, const QString& text) = 0;
    // A plain box with an OK button.
    virtual void plain(QWidget* parent, const QString& text) = 0;
    // An information box with OK and Cancel; true for OK.
    virtual bool confirm(QWidget* parent, const QString& text) = 0;
    // An error box with an OK button, for a failure that ends a command.
    virtual void error(QWidget* parent, const QString& text) = 0;
    // The files the user chose, in the dialog's order; empty when cancelled.
    virtual QStringList chooseFiles(QWidget* parent) = 0;
    // The folder the user chose; empty when cancelled.
    virtual QString chooseFolder(QWidget* parent, const QString& caption) = 0;
};

// The real boxes and dialogs.
class DialogPrompts : public Prompts {
public:
    void warning(QWidget* parent, const QString& text) override;
    void plain(QWidget* parent, const QString& text) override;
    bool confirm(QWidget* parent, const QString& text) override;
    void error(QWidget* parent, const QString& text) override;
    QStringList chooseFiles(QWidget* parent) override;
    QString chooseFolder(QWidget* parent, const QString& caption) override;
};

// Makes `dialog` the folder dialog: folders only, browsed from a list, with no way
// to make a folder or type a path.
void SetUpFolderDialog(QFileDialog& dialog, const QString& caption);
