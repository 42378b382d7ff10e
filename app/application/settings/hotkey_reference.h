#pragma once

#include <QList>
#include <QString>

namespace vyk {

class AppLocalizations;

/// One shortcut: the key as printed on the key cap (the same in every
/// language) and what it does on that screen.
struct HotkeyEntry {
    QString key;
    QString description;
    bool operator==(const HotkeyEntry&) const = default;
};

/// One sale screen's shortcuts under its heading.
struct HotkeySection {
    QString heading;
    QList<HotkeyEntry> entries;
};

/// The three sale screens' shortcuts, in page order: button mode, normal
/// mode, restaurant.
QList<HotkeySection> hotkeySections(const AppLocalizations& l);

/// The closing note under the lists.
QString hotkeyClosingNote(const AppLocalizations& l);

/// "Shortcut" in the language.
QString hotkeysTitle(const AppLocalizations& l);

}  // namespace vyk
