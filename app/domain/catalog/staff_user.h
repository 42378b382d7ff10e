#pragma once

#include <QString>

namespace vyk {

struct StaffUser {
    QString userId{};
    QString userName{};
    QString fullName{};  ///< the user name when the server gives none
    QString userType{};
    QString dispStatus = QStringLiteral("1");  ///< "1" active

    /// A salesperson typed by hand in the picker.
    static StaffUser typed(const QString& name) {
        return {.userId = {}, .userName = name, .fullName = name, .userType = {}, .dispStatus = QStringLiteral("1")};
    }
};

}  // namespace vyk
