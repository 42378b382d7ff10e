#pragma once

#include <QSet>
#include <QString>

namespace vyk {

/// The ids of the sale documents being settled, for the whole process: the
/// pay pipeline adds and removes them; the cart refuses line changes of a
/// document in it.
class SettlingSaleIds {
public:
    void add(const QString& saleId) { _ids.insert(saleId); }
    void remove(const QString& saleId) { _ids.remove(saleId); }
    bool contains(const QString& saleId) const { return _ids.contains(saleId); }

private:
    QSet<QString> _ids;
};

}  // namespace vyk
