#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QStringList>
#include <optional>
#include <vector>

#include "domain/catalog/customer_category.h"
#include "domain/search/customer_search.h"

namespace vyk {

/// The customers tab of the quick sale screen over the local customer
/// list: the search index and every customer's group name are made once per
/// list; the rows are positions in it, or group folders in the grid.
class QuickCustomerModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        PhoneRole = Qt::UserRole + 1,  ///< the displayed phone, "" when none
        GroupRole,
        AddressRole,
        FolderRole,
        PositionRole,
    };

    explicit QuickCustomerModel(QObject* parent = nullptr);

    /// The group a customer is shown under: its own group name, else its
    /// category's name, else "Walk-in group".
    static QString groupOf(const Customer& customer, const QHash<QString, QString>& categoryNames);

    /// Takes the lists; the index is made again only for another list object.
    void setInputs(const std::vector<Customer>* customers, const std::vector<CustomerCategory>* categories);
    /// Shows the rows for the tab's state; `grid` follows the screen's view.
    void show(bool grid, const QString& searchKey, const std::optional<QString>& group);

    bool loaded() const { return _customers != nullptr; }
    bool isFolder(int row) const;
    /// The customer of a card or list row; null for a folder.
    const Customer* customer(int row) const;
    QString groupName(int row) const;
    /// No customers at all (grid folders' empty text).
    bool noCustomers() const { return _index.size() == 0; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    const std::vector<Customer>* _customers = nullptr;
    const std::vector<CustomerCategory>* _categories = nullptr;
    CustomerSearchIndex _index;
    std::vector<QString> _groups;  ///< by position
    std::vector<QString> _folders;  ///< the group folders shown
    /// A customer's position, or -1 - n for folder n. Plain numbers: a
    /// keystroke that matches every customer fills and drops 100 000 rows.
    std::vector<int> _rows;
};

}  // namespace vyk
