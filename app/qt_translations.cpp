#include "app/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// One for the application, kept loaded after removal so switching back costs no file
// access. Qt would list a translator installed twice twice, so whether it is
// installed is kept here.
struct Japanese {
    QTranslator* translator = nullptr;
    bool installed = false;
};

Japanese& japanese() {
    static Japanese state;
    // Owned by the application, so it goes with it; a later application gets its own.
    if (!state.translator) {
        state.translator = new QTranslator(QCoreApplication::instance());
        QObject::connect(state.translator, &QObject::destroyed, [] { state = Japanese{}; });
    }
    return state;
}

}  // namespace

QString QtTranslationsFolder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

// The widgets' and dialogs' texts live in the base module's catalogue.
QString QtJapaneseCatalogue() { return QStringLiteral("qtbase_ja"); }

QString UseQtTranslation(bool english) {
    Japanese& state = japanese();
    if (english) {
        if (state.installed) QCoreApplication::removeTranslator(state.translator);
        state.installed = false;
        return {};
    }
    if (state.installed) return {};
    if (state.translator->isEmpty() && !state.translator->load(QtJapaneseCatalogue(), QtTranslationsFolder()))
        return QStringLiteral("Qt's Japanese translation %1.qm is not in %2 (Debian package qt6-translations-l10n)")
            .arg(QtJapaneseCatalogue(), QtTranslationsFolder());
    state.installed = QCoreApplication::installTranslator(state.translator);
    return state.installed ? QString() : QStringLiteral("Qt's Japanese translation could not be installed");
}
