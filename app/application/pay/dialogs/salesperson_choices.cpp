#include "application/pay/dialogs/salesperson_choices.h"

#include <QHash>

namespace vyk {

QString staffPrintName(const StaffUser& user) {
    const QString full = user.fullName.trimmed();
    if (!full.isEmpty()) return full;
    const QString name = user.userName.trimmed();
    if (!name.isEmpty()) return name;
    return user.userId;
}

namespace {
QString salespersonReportKey(const StaffUser& user) {
    return user.userId + u'|' + staffPrintName(user);
}
}  // namespace

void SalespersonChoices::rebuild(const Wanted& wanted, const std::vector<StaffUser>& staff) {
    _wanted = wanted;
    _wantedId = wanted.selectedId.isEmpty() ? wanted.fallbackId : wanted.selectedId;
    _wantedName = wanted.selectedName.isEmpty() ? wanted.fallbackName : wanted.selectedName;

    // Without a staff list (offline first start) the picker shows the wanted
    // name as plain text and reports nothing.
    _members.clear();
    if (staff.empty()) return;

    // An insertion-ordered map from key to member: a slot per key, replaced in place.
    std::vector<StaffUser> entries;
    entries.reserve(staff.size() * 2 + 1);
    QHash<QString, int> entryOf;
    entryOf.reserve(int(staff.size()) * 2 + 1);
    auto put = [&](const QString& key, const StaffUser& user, bool replace) {
        const auto found = entryOf.constFind(key);
        if (found != entryOf.constEnd()) {
            if (replace) entries[*found] = user;
            return;
        }
        entryOf.insert(key, int(entries.size()));
        entries.push_back(user);
    };
    if (!_wantedId.isEmpty() || !_wantedName.isEmpty())
        put(_wantedId, StaffUser{.userId = _wantedId, .userName = _wantedName, .fullName = _wantedName,
                                 .userType = {}, .dispStatus = QStringLiteral("1")},
            true);
    for (const StaffUser& user : staff) {
        put(user.userId, user, true);
        if (!user.userName.isEmpty()) put(user.userName, user, false);
    }
    // Keep the first member of each user id. A member's own id key always
    // holds its first slot (a user name alias comes after it), so a slot is
    // kept exactly when it is the slot of its member's id.
    _members.reserve(entries.size());
    for (int i = 0; i < int(entries.size()); ++i) {
        if (entryOf.value(entries[i].userId, -1) != i) continue;
        _members.push_back(std::move(entries[i]));
    }
}

std::optional<int> SalespersonChoices::resolveIndex() const {
    const int count = int(_members.size());
    if (!_wantedId.isEmpty())
        for (int i = 0; i < count; ++i)
            if (_members[i].userId == _wantedId || _members[i].userName == _wantedId) return i;
    if (!_wantedName.isEmpty())
        for (int i = 0; i < count; ++i)
            if (staffPrintName(_members[i]) == _wantedName || _members[i].userName == _wantedName) return i;
    for (int i = 0; i < count; ++i)
        if (_members[i].userId == _wantedId) return i;
    if (count > 0) return 0;
    return std::nullopt;
}

std::optional<StaffUser> SalespersonChoices::resolveSelected() const {
    const auto index = resolveIndex();
    if (!index) return std::nullopt;
    return _members[*index];
}

int SalespersonChoices::selectedIndex() const {
    return resolveIndex().value_or(-1);
}

std::optional<StaffUser> SalespersonChoices::takeDefaultReport() {
    if (_members.empty()) return std::nullopt;
    const auto selected = resolveSelected();
    if (!selected || staffPrintName(*selected).isEmpty()) return std::nullopt;
    if (!_wanted.selectedName.trimmed().isEmpty() || !_wanted.selectedId.trimmed().isEmpty()) return std::nullopt;
    const QString key = salespersonReportKey(*selected);
    if (key == _lastReportedKey) return std::nullopt;
    _lastReportedKey = key;
    return selected;
}

std::optional<StaffUser> SalespersonChoices::pick(const QString& userId) {
    for (const StaffUser& user : _members) {
        if (user.userId != userId) continue;
        _lastReportedKey = salespersonReportKey(user);
        return user;
    }
    return std::nullopt;
}

QString SalespersonChoices::plainText() const {
    return _wantedName.isEmpty() ? QStringLiteral("—") : _wantedName;
}

}  // namespace vyk
