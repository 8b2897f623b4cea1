#pragma once
// What a screen reader speaks for the controls of a window: every control a user can
// focus or read (a label, a button, anything taking the keyboard) that carries a
// layout name. Qt's own inner parts ("qt_...") are left out.
#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QMap>
#include <QWidget>

namespace windowstest {

inline bool userFacing(const QWidget* w) {
    if (w->objectName().isEmpty() || w->objectName().startsWith(QStringLiteral("qt_"))) return false;
    return w->focusPolicy() != Qt::NoFocus || qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w);
}

inline QString spokenName(QWidget* w) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(w);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

// Object name → spoken name, for each user-facing control of `window`.
inline QMap<QString, QString> spokenNames(QWidget& window) {
    QMap<QString, QString> names;
    for (QWidget* w : window.findChildren<QWidget*>())
        if (userFacing(w)) names.insert(w->objectName(), spokenName(w));
    return names;
}

// The controls a screen reader would announce by nothing, or by their layout name;
// "name: spoken" each, so a failure shows what was heard.
inline QStringList unspoken(const QMap<QString, QString>& names) {
    QStringList bad;
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        if (it.value().trimmed().isEmpty() || it.value() == it.key()) bad << it.key() + QStringLiteral(": ") + it.value();
    return bad;
}

}  // namespace windowstest
