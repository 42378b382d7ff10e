#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include "application/manage/product_edit_state.h"
#include "domain/catalog/customer.h"
#include "domain/catalog/customer_category.h"

namespace vyk {

class AppLocalizations;

struct CustomerEditSetup {
    std::optional<Customer> existing{};  ///< nothing: a new customer
    std::optional<QString> initialName{};
    std::optional<QString> initialGroup{};
    QString accountPrefix{};  ///< prefix of fresh ids ("" when signed out)
};

struct CustomerEditFields {
    QString name, code, phone, email, address, note, landline, card;
    std::optional<QString> group, province;
    std::optional<QDate> birthday;
    bool wholesale = false;
    std::optional<QString> image;

    bool operator==(const CustomerEditFields&) const = default;
};

/// The customer dialog without widgets: initial values, the groups offered
/// (with those created on the spot), the record a save writes, and reset.
class CustomerEditState {
public:
    using Clock = std::function<QDateTime()>;
    using IdSource = std::function<QString(const QString& prefix)>;
    using StoreCustomer = std::function<void(const Customer&)>;

    CustomerEditState(CustomerEditSetup setup, Clock clock, IdSource newId);

    CustomerEditFields fields;

    bool isNew() const { return !_setup.existing.has_value(); }
    QString title(const AppLocalizations& l) const;
    const CustomerEditFields& initial() const { return _initial; }

    /// The 63 provinces, then the current one when it is not among them.
    QStringList provinceChoices() const;
    static const QStringList& provinces();

    void setCategories(std::vector<CustomerCategory> categories) { _categories = std::move(categories); }
    const std::vector<CustomerCategory>& categories() const { return _categories; }
    QStringList categoryNames() const;
    /// A group made in the dialog: offered at once, chosen, not stored.
    void addCreatedGroup(const QString& name);
    QString groupIdFor(const QString& name);

    /// The birthday picker's bounds and starting day.
    QDate birthdayPickStart() const;
    QDate birthdayLatest() const { return _clock().date(); }

    /// The mobile a customer shows: its phone unless blank or the landline.
    static QString mobileOf(const Customer& customer);

    QString validateName(const AppLocalizations& l) const;
    Customer customer();

    bool saving() const { return _saving; }
    /// A picked picture is still being read and shrunk: a save now would
    /// store the record without it, so Save waits (returns Busy).
    void setPictureBusy(bool busy) { _pictureBusy = busy; }
    bool pictureBusy() const { return _pictureBusy; }
    /// Save and Reset are offered: no save runs and no picture is pending.
    bool canSave() const { return !_saving && !_pictureBusy; }
    const QString& errorText() const { return _error; }
    const QString& nameError() const { return _nameError; }
    ManageSaveOutcome save(const StoreCustomer& store, const AppLocalizations& l);
    /// The customer the last successful save stored.
    const std::optional<Customer>& saved() const { return _saved; }

    /// Fields back to their opening values; the groups list is kept.
    void reset() { fields = _initial; }

private:
    CustomerEditSetup _setup;
    Clock _clock;
    IdSource _newId;
    CustomerEditFields _initial;
    std::vector<CustomerCategory> _categories;
    std::optional<QString> _freshId;
    bool _saving = false;
    bool _pictureBusy = false;
    QString _error;
    QString _nameError;
    std::optional<Customer> _saved;
};

}  // namespace vyk
