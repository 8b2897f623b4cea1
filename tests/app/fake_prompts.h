#pragma once
// Prompts that answer as the test says and remember every box and dialog, in order,
// as "kind: text" so a comparison shows the whole sequence when it fails.
#include <QStringList>

#include "app/prompts.h"

class FakePrompts : public Prompts {
public:
    QStringList calls;
    bool confirmAnswer = true;
    QStringList filesToChoose;
    QString folderToChoose;

    void warning(QWidget*, const QString& text) override { calls << QStringLiteral("warning: ") + text; }
    void plain(QWidget*, const QString& text) override { calls << QStringLiteral("plain: ") + text; }
    bool confirm(QWidget*, const QString& text) override {
        calls << QStringLiteral("confirm: ") + text;
        return confirmAnswer;
    }
    void error(QWidget*, const QString& text) override { calls << QStringLiteral("error: ") + text; }
    QStringList chooseFiles(QWidget*) override {
        calls << QStringLiteral("chooseFiles");
        return filesToChoose;
    }
    QString chooseFolder(QWidget*, const QString& caption) override {
        calls << QStringLiteral("chooseFolder: ") + caption;
        return folderToChoose;
    }
};
