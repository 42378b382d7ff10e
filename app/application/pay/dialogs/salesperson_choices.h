#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "domain/catalog/staff_user.h"

namespace vyk {

/// The name a staff member is shown and printed under: the full name, else
/// the user name, else the user id (trimmed).
QString staffPrintName(const StaffUser& user);

/// The sale's salesperson picker without its widgets: the members to list,
/// the one shown as selected, and the default reported once to the screen.
class SalespersonChoices {
public:
    /// What the sale records and what the picker falls back on.
    struct Wanted {
        QString selectedId;    ///< the sale's recorded salesperson id ("" for none)
        QString selectedName;  ///< its recorded name ("" for none)
        QString fallbackId;    ///< the signed-in user's id
        QString fallbackName;  ///< the signed-in user's name
    };

    /// Rebuilds the members from the wanted seller and the staff list (server
    /// order). The wanted seller leads as a placeholder until the list has a
    /// real record under its id; a member is listed once per user id.
    void rebuild(const Wanted& wanted, const std::vector<StaffUser>& staff);

    const std::vector<StaffUser>& members() const { return _members; }
    /// The member shown as selected; none when the list is empty.
    std::optional<StaffUser> resolveSelected() const;
    /// Index of resolveSelected() in members(); -1 when none.
    int selectedIndex() const;

    /// The default to report after a rebuild, at most once per member: none
    /// when the sale already has a seller or nothing resolves.
    std::optional<StaffUser> takeDefaultReport();
    /// The cashier chose the member with this user id in the list.
    std::optional<StaffUser> pick(const QString& userId);

    /// What the picker shows without members: the wanted name, else "—".
    QString plainText() const;

private:
    std::optional<int> resolveIndex() const;

    Wanted _wanted;
    QString _wantedId;
    QString _wantedName;
    std::vector<StaffUser> _members;
    QString _lastReportedKey;
};

}  // namespace vyk
