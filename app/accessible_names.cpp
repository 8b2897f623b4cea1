#include "app/accessible_names.h"

#include "ui_Unit1.h"

void NameControlsForScreenReaders(Ui::TForm1& ui, const QStringList& lang, bool english) {
    // A box is named by the label above it, as a sighted user reads the pair.
    ui.memoFile->setAccessibleName(lang.value(25));
    ui.edtSearchword->setAccessibleName(lang.value(28));
    // The two lists have no label of their own.
    ui.ListView1->setAccessibleName(english ? QStringLiteral("Search results") : QStringLiteral("検索結果"));
    ui.memoLog->setAccessibleName(english ? QStringLiteral("Files that could not be searched")
                                          : QStringLiteral("検索できなかったファイル"));
}
