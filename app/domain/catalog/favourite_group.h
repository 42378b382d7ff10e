#pragma once

#include <QString>
#include <QStringList>

namespace vyk {

/// A quick-access group of products.
struct FavouriteGroup {
    QString id{};
    QString name{};            ///< "" when the server sends none
    QStringList productIds{};  ///< trimmed, in server order
};

}  // namespace vyk
