#include "app/settings_store.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "automation/book/open_options.h"
#include "team/pg_db.h"
#include "team/root_map.h"

namespace {

const QString kOrganisation = QStringLiteral("Pelvorin");
const QString kApplication = QStringLiteral("sub");
const QString kLang = QStringLiteral("lang");
const QString kViewer = QStringLiteral("viewer");
const QString kLegacyCodePage = QStringLiteral("legacyCodePage");
const QString kIndex = QStringLiteral("index");
const QString kIndexDir = QStringLiteral("indexDir");
const QString kIndexMaxMiB = QStringLiteral("indexMaxMiB");
const QString kServer = QStringLiteral("server");
const QString kServerRoots = QStringLiteral("serverRoots");
// As veskaro-grep --index-max-mib takes it.
constexpr int kMaxIndexMiB = 1 << 30;

// An integer value, or text that is one (file-backed settings store text).
bool readWholeNumber(const QVariant& value, int& out) {
    if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::UInt || value.typeId() == QMetaType::LongLong) {
        out = value.toInt();
        return true;
    }
    if (value.typeId() != QMetaType::QString) return false;
    bool ok = false;
    const int n = value.toString().trimmed().toInt(&ok);
    if (ok) out = n;
    return ok;
}

// Only a plain "no" turns a switch off: a value mistyped by hand leaves it as it
// was, on. Qt's own reading would take an empty value for false.
bool readSwitchOn(const QVariant& value) {
    if (!value.isValid()) return true;
    if (value.typeId() == QMetaType::Bool) return value.toBool();
    int n = 1;
    if (readWholeNumber(value, n)) return n != 0;
    if (value.typeId() != QMetaType::QString) return true;
    const QString text = value.toString().trimmed().toLower();
    return text != QStringLiteral("false") && text != QStringLiteral("no") && text != QStringLiteral("off");
}

QString indexFolder(const QVariant& value) {
    const QString folder = value.toString().trimmed();
    if (folder.isEmpty()) return {};
    return QDir::cleanPath(QDir::home().absoluteFilePath(folder));
}

// A value typed by hand with an unquoted ',' in it comes back from the settings file
// as a list: libpq's several hosts are one text all the same, and the root pairs
// of such a list are pairs.
QString handText(const QVariant& value, QChar join) {
    if (value.typeId() == QMetaType::QStringList) {
        QStringList parts = value.toStringList();
        for (QString& part : parts) part = part.trimmed();
        return parts.join(join);
    }
    return value.toString().trimmed();
}

}  // namespace

void LoadSettings(TSettings& settings) {
    settings.lang = 1;
    QSettings store(kOrganisation, kApplication);
    settings.viewer = store.value(kViewer).toString();
    int codePage = 0;
    settings.legacyCodePage = 0;
    if (readWholeNumber(store.value(kLegacyCodePage), codePage) && codePage > 0 && codePage <= 0xFFFF &&
        veskaro::automation::isLegacyCodePageChoice(static_cast<std::uint16_t>(codePage)))
        settings.legacyCodePage = static_cast<std::uint16_t>(codePage);
    settings.index = readSwitchOn(store.value(kIndex));
    settings.indexDir = indexFolder(store.value(kIndexDir));
    int mib = 0;
    settings.indexMaxMiB = readWholeNumber(store.value(kIndexMaxMiB), mib) && mib > 0 && mib <= kMaxIndexMiB
                               ? mib
                               : TSettings::kDefaultIndexMaxMiB;
    settings.server = handText(store.value(kServer), QLatin1Char(','));
    settings.serverRoots = handText(store.value(kServerRoots), QLatin1Char(';'));
    settings.serverPasswordRefused =
        !settings.server.isEmpty() && veskaro::team::ConnInfoHasPassword(settings.server.toStdString());
    std::vector<std::string> refused;
    veskaro::team::RootMap::Parse(settings.serverRoots.toStdString(), &refused);
    settings.serverRootsRefused.clear();
    for (const std::string& pair : refused) settings.serverRootsRefused << QString::fromStdString(pair);
    if (!store.contains(kLang)) return;
    int lang = 1;
    if (readWholeNumber(store.value(kLang), lang)) settings.lang = lang;
}

void SaveSettings(const TSettings& settings) {
    QSettings store(kOrganisation, kApplication);
    store.setValue(kLang, settings.lang);
    store.sync();
}

void DeleteSettings() {
#ifdef _WIN32
    QSettings("HKEY_CURRENT_USER\\Software", QSettings::NativeFormat).remove(kOrganisation);
#else
    // The organisation's folder holds this program's settings file; it goes whole.
    QSettings store(kOrganisation, kApplication);
    const QString folder = QFileInfo(store.fileName()).absolutePath();
    store.clear();
    store.sync();
    if (QFileInfo(folder).fileName() == kOrganisation) QDir(folder).removeRecursively();
#endif
}
