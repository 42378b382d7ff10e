#pragma once

#include <optional>

#include <QString>
#include <QStringList>

namespace vyk {

/// A store location of the account.
struct LocationInfo {
    QString locationId{};
    QString locationName{};
    std::optional<QString> address{};
    std::optional<QString> phone{};
    std::optional<QString> mobile{};  ///< up to three hotline numbers
    std::optional<QString> mobileExt1{};
    std::optional<QString> mobileExt2{};
    std::optional<QString> logoImagePath{};
    bool isDefault = false;  ///< the account's default location
    QString dispStatus = QStringLiteral("1");
    QString locationType = QStringLiteral("1");  ///< business type code
    std::optional<QString> locationTypeKey{};
    std::optional<QString> locationTypeName{};
    /// Feature groups switched on for the location, when the server sends them.
    std::optional<QStringList> featureGroups{};

    /// The hotline numbers trimmed, empty ones dropped, joined with "-".
    QString hotline() const;
};

}  // namespace vyk
