/*
 * Turns what is typed in the customer dialog into the record to store. The constructor derives the
 * opening values from the existing customer or the setup's defaults and copies them into the
 * public fields, which are edited from then on and which reset() restores. Groups made on the spot
 * join the loaded ones, so customer() can turn the chosen name back into an id through
 * groupIdFor(). save() refuses while busy, checks the name, builds the record with customer() and
 * hands it to the caller's store function, whose exceptions become an error text.
 */
#include "application/manage/customer_edit_state.h"

#include <exception>

#include "application/manage/manage_form_numbers.h"
#include "l10n/app_localizations.h"

namespace vyk {

namespace {

std::optional<QString> customerEditChoice(const std::optional<QString>& value) {
    return value ? manageFormTrimmedOrNone(*value) : std::nullopt;
}

}  // namespace

CustomerEditState::CustomerEditState(CustomerEditSetup setup, Clock clock, IdSource newId)
    : _setup(std::move(setup)), _clock(std::move(clock)), _newId(std::move(newId)) {
    // Reads _setup and not the parameter, which the initialiser list has already moved from.
    if (const std::optional<Customer>& c = _setup.existing) {
        _initial.name = c->customerName.isEmpty() ? _setup.initialName.value_or(QString()) : c->customerName;
        _initial.code = c->customerCode.value_or(QString());
        _initial.email = c->email.value_or(QString());
        _initial.address = c->address.value_or(QString());
        _initial.note = c->note.value_or(QString());
        _initial.landline = c->landline.value_or(QString());
        _initial.card = c->memberCard.value_or(QString());
        _initial.phone = mobileOf(*c);
        const bool hasGroup = c->customerCategoryName && !c->customerCategoryName->trimmed().isEmpty();
        // A missing or blank group name falls back to the group the caller suggested, just as an
        // empty customer name does above.
        _initial.group = customerEditChoice(hasGroup ? c->customerCategoryName : _setup.initialGroup);
        _initial.province = customerEditChoice(c->provinceName);
        if (c->birthday) {
            // Ten characters cover the date part, so "1990-05-01T00:00:00" is read as 1990-05-01.
            // Text that does not parse leaves the birthday unset.
            const QDate day = QDate::fromString(c->birthday->trimmed().left(10), Qt::ISODate);
            if (day.isValid()) _initial.birthday = day;
        }
        _initial.wholesale = c->isWholesale;
        _initial.image = c->imageData;
    } else {
        _initial.name = _setup.initialName.value_or(QString());
        _initial.group = customerEditChoice(_setup.initialGroup);
    }
    // Copied last, once every opening value is settled, so that fields and _initial start out
    // equal.
    fields = _initial;
}

QString CustomerEditState::title(const AppLocalizations& l) const {
    return isNew() ? l.pick(QStringLiteral("Thêm mới khách hàng"), QStringLiteral("Add New Customer"),
                            QStringLiteral("Ajouter nouveau client"))
                   : l.pick(QStringLiteral("Sửa khách hàng"), QStringLiteral("Edit customer"),
                            QStringLiteral("Modifier le client"));
}

// A phone that only repeats the landline counts as no mobile. Both sides are trimmed first, so "
// 0241234 " and "0241234" are the same number.
QString CustomerEditState::mobileOf(const Customer& customer) {
    const QString phone = customer.customerPhone.value_or(QString()).trimmed();
    if (phone.isEmpty() || phone == customer.landline.value_or(QString()).trimmed()) return {};
    return phone;
}

const QStringList& CustomerEditState::provinces() {
    static const QStringList list{
        QStringLiteral("An Giang"), QStringLiteral("Bà Rịa - Vũng Tàu"), QStringLiteral("Bắc Giang"),
        QStringLiteral("Bắc Kạn"), QStringLiteral("Bạc Liêu"), QStringLiteral("Bắc Ninh"), QStringLiteral("Bến Tre"),
        QStringLiteral("Bình Định"), QStringLiteral("Bình Dương"), QStringLiteral("Bình Phước"),
        QStringLiteral("Bình Thuận"), QStringLiteral("Cà Mau"), QStringLiteral("Cần Thơ"), QStringLiteral("Cao Bằng"),
        QStringLiteral("Đà Nẵng"), QStringLiteral("Đắk Lắk"), QStringLiteral("Đắk Nông"), QStringLiteral("Điện Biên"),
        QStringLiteral("Đồng Nai"), QStringLiteral("Đồng Tháp"), QStringLiteral("Gia Lai"), QStringLiteral("Hà Giang"),
        QStringLiteral("Hà Nam"), QStringLiteral("Hà Nội"), QStringLiteral("Hà Tĩnh"), QStringLiteral("Hải Dương"),
        QStringLiteral("Hải Phòng"), QStringLiteral("Hậu Giang"), QStringLiteral("Hòa Bình"), QStringLiteral("Hưng Yên"),
        QStringLiteral("Khánh Hòa"), QStringLiteral("Kiên Giang"), QStringLiteral("Kon Tum"), QStringLiteral("Lai Châu"),
        QStringLiteral("Lâm Đồng"), QStringLiteral("Lạng Sơn"), QStringLiteral("Lào Cai"), QStringLiteral("Long An"),
        QStringLiteral("Nam Định"), QStringLiteral("Nghệ An"), QStringLiteral("Ninh Bình"), QStringLiteral("Ninh Thuận"),
        QStringLiteral("Phú Thọ"), QStringLiteral("Phú Yên"), QStringLiteral("Quảng Bình"), QStringLiteral("Quảng Nam"),
        QStringLiteral("Quảng Ngãi"), QStringLiteral("Quảng Ninh"), QStringLiteral("Quảng Trị"),
        QStringLiteral("Sóc Trăng"), QStringLiteral("Sơn La"), QStringLiteral("Tây Ninh"), QStringLiteral("Thái Bình"),
        QStringLiteral("Thái Nguyên"), QStringLiteral("Thanh Hóa"), QStringLiteral("Thừa Thiên Huế"),
        QStringLiteral("Tiền Giang"), QStringLiteral("TP Hồ Chí Minh"), QStringLiteral("Trà Vinh"),
        QStringLiteral("Tuyên Quang"), QStringLiteral("Vĩnh Long"), QStringLiteral("Vĩnh Phúc"),
        QStringLiteral("Yên Bái")};
    return list;
}

QStringList CustomerEditState::provinceChoices() const {
    QStringList choices = provinces();
    // The comparison is exact, so a province spelled differently from the list is added as its own
    // entry. It follows the current choice: once a listed province is picked, the extra entry is
    // no longer offered.
    if (fields.province && !fields.province->isEmpty() && !choices.contains(*fields.province)) {
        choices.push_back(*fields.province);
    }
    return choices;
}

QStringList CustomerEditState::categoryNames() const {
    QStringList names;
    for (const CustomerCategory& category : _categories) names.push_back(category.categoryName);
    return names;
}

// The new entry gets its id here, and groupIdFor() later finds that id by name. setCategories()
// replaces the whole list, so a group added before that call is lost from it.
void CustomerEditState::addCreatedGroup(const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return;
    _categories.push_back(CustomerCategory{.categoryId = _newId(_setup.accountPrefix), .categoryName = trimmed});
    fields.group = trimmed;
}

// Looks the name up without regard to case or outer spaces, so "vip " finds "VIP"; with duplicates
// the first entry wins. An unmatched name takes the existing customer's own group id if there is
// one, and otherwise an id requested anew at each call.
QString CustomerEditState::groupIdFor(const QString& name) {
    const QString wanted = name.trimmed();
    for (const CustomerCategory& category : _categories) {
        if (category.categoryName.trimmed().compare(wanted, Qt::CaseInsensitive) == 0) return category.categoryId;
    }
    if (_setup.existing) {
        const QString own = _setup.existing->customerCategoryId.value_or(QString());
        if (!own.isEmpty()) return own;
    }
    return _newId(_setup.accountPrefix);
}

QDate CustomerEditState::birthdayPickStart() const {
    if (fields.birthday) return *fields.birthday;
    // With nothing chosen yet, the picker opens on 1 January 25 years back: a clock in 2025 gives
    // 2000-01-01.
    return QDate(_clock().date().year() - 25, 1, 1);
}

// An empty result means the name is valid, which is how save() reads it.
QString CustomerEditState::validateName(const AppLocalizations& l) const {
    return fields.name.trimmed().isEmpty() ? manageRequiredText(l) : QString();
}

// Not const, because the first call for a new customer draws an id and keeps it.
Customer CustomerEditState::customer() {
    Customer out;
    if (_setup.existing) {
        out.customerId = _setup.existing->customerId;
        out.dispStatus = _setup.existing->dispStatus;
    } else {
        // The id is drawn once and reused, so a second try after a failed save stores the same
        // customer and not another one.
        if (!_freshId) _freshId = _newId(_setup.accountPrefix);
        out.customerId = *_freshId;
        out.dispStatus = QStringLiteral("1");
    }
    out.customerCode = manageFormTrimmedOrNone(fields.code);
    out.customerName = fields.name.trimmed();
    out.customerPhone = manageFormTrimmedOrNone(fields.phone);
    out.email = manageFormTrimmedOrNone(fields.email);
    out.address = manageFormTrimmedOrNone(fields.address);
    out.note = manageFormTrimmedOrNone(fields.note);
    out.landline = manageFormTrimmedOrNone(fields.landline);
    out.memberCard = manageFormTrimmedOrNone(fields.card);
    out.customerCategoryName = fields.group ? manageFormTrimmedOrNone(*fields.group) : std::nullopt;
    if (out.customerCategoryName) {
        out.customerCategoryId = groupIdFor(*out.customerCategoryName);
    } else {
        // Without a group name, an existing customer keeps the group id it had and a new one gets
        // an empty id.
        out.customerCategoryId =
            _setup.existing ? _setup.existing->customerCategoryId.value_or(QString()) : QString();
    }
    // The same year-month-day form the constructor parses, so a stored birthday reads back
    // unchanged.
    if (fields.birthday) out.birthday = fields.birthday->toString(QStringLiteral("yyyy-MM-dd"));
    out.provinceName = fields.province ? manageFormTrimmedOrNone(*fields.province) : std::nullopt;
    out.isWholesale = fields.wholesale;
    out.imageData = fields.image;
    out.isDefault = false;
    return out;
}

ManageSaveOutcome CustomerEditState::save(const StoreCustomer& store, const AppLocalizations& l) {
    // Returns before touching the error texts, so a call made while busy leaves the shown messages
    // as they are.
    if (!canSave()) return ManageSaveOutcome::Busy;
    _nameError = validateName(l);
    if (!_nameError.isEmpty()) return ManageSaveOutcome::Invalid;
    _saving = true;
    _error.clear();
    try {
        // Building happens inside the try as well, so an exception from the id source is reported
        // like one from the store. _saved is set only after store() returns, so a failed attempt
        // leaves it unchanged.
        Customer built = customer();
        store(built);
        _saved = std::move(built);
    } catch (const std::exception& error) {
        _saving = false;
        _error = manageErrorText(l, QString::fromStdString(error.what()));
        return ManageSaveOutcome::Failed;
    }
    // _saving stays set after a success, so any later call returns Busy; only a failure lets the
    // user try again.
    return ManageSaveOutcome::Saved;
}

}  // namespace vyk
