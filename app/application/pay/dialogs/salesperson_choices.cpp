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

    // An insertion-ordered map from key to member: a slot per key, replaced in
    // place. Slots name their member by index (-1 is the wanted placeholder)
    // and keys are views into the list, so nothing is copied until the end.
    const StaffUser placeholder{.userId = _wantedId, .userName = _wantedName, .fullName = _wantedName,
                                .userType = {}, .dispStatus = QStringLiteral("1")};
    const auto memberAt = [&](int source) -> const StaffUser& { return source < 0 ? placeholder : staff[source]; };
    std::vector<int> sources;  // per slot, its member
    sources.reserve(staff.size() * 2 + 1);
    QHash<QStringView, int> slotOf;
    slotOf.reserve(qsizetype(staff.size()) * 2 + 1);
    auto put = [&](QStringView key, int source, bool replace) {
        const auto found = slotOf.constFind(key);
        if (found != slotOf.constEnd()) {
            if (replace) sources[*found] = source;
            return;
        }
        slotOf.insert(key, int(sources.size()));
        sources.push_back(source);
    };
    if (!_wantedId.isEmpty() || !_wantedName.isEmpty()) put(_wantedId, -1, true);
    for (int i = 0; i < int(staff.size()); ++i) {
        put(staff[i].userId, i, true);
        if (!staff[i].userName.isEmpty()) put(staff[i].userName, i, false);
    }
    // Keep the first member of each user id. A member's own id key always
    // holds its first slot (a user name alias comes after it), so a slot is
    // kept exactly when it is the slot of its member's id.
    _members.reserve(staff.size() + 1);  // one per user id at most
    for (int i = 0; i < int(sources.size()); ++i) {
        const StaffUser& member = memberAt(sources[i]);
        if (slotOf.value(member.userId, -1) != i) continue;
        _members.push_back(member);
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
