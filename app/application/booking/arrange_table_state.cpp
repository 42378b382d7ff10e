/*
 * Drives the arranging of waiting bookings: search() fills the list, select() marks one by id, and
 * then openPicker() with arrange(), or cancelQuestion() with cancelSelected(), acts on it. The
 * selection is held as an id and looked up when needed, so it survives a new reading while its
 * booking is still listed. Changes are made on a copy that goes to the services, so the listed row
 * keeps its old values when storing throws. Failures land in the list error or the action error,
 * and short notices go through say().
 */
#include "application/booking/arrange_table_state.h"

#include <algorithm>

#include "application/booking/booking_texts.h"
#include "domain/exception_text.h"
#include "domain/log.h"

namespace vyk {

namespace {
const QString kArrangeLogTag = QStringLiteral("ui");
}  // namespace

TablePickState::TablePickState(std::vector<DiningTable> freeTables, std::vector<Area> areas)
    : _free(std::move(freeTables)), _areas(std::move(areas)) {
    // The first area is chosen at the start. The member is read because the parameter has already
    // been moved from.
    if (!_areas.empty()) _area = _areas.front().areaId;
}

// An area whose tables are all taken gives an empty list, even if other areas still have free
// ones.
std::vector<DiningTable> TablePickState::visibleTables() const {
    if (!_area) return _free;
    std::vector<DiningTable> list;
    for (const auto& table : _free) {
        if (table.areaId == *_area) list.push_back(table);
    }
    return list;
}

std::optional<QString> TablePickState::chosenAreaName() const {
    if (!_table) return std::nullopt;
    for (const auto& area : _areas) {
        if (area.areaId == _table->areaId) return area.areaName;
    }
    return std::nullopt;
}

// Both ends of the range start at today. Nothing is read yet: loading() stays true until search()
// has run.
ArrangeTableState::ArrangeTableState(Services services, QObject* parent)
    : QObject(parent), _services(std::move(services)) {
    _from = _services.clock().toQDateTime().date();
    _to = _from;
}

// An invalid day leaves the old one in place, which search() relies on when it builds its limits.
// The list is not read again until search() is called.
void ArrangeTableState::setFrom(QDate day) {
    if (day.isValid()) _from = day;
    emit changed();
}

void ArrangeTableState::setTo(QDate day) {
    if (day.isValid()) _to = day;
    emit changed();
}

QString ArrangeTableState::labelOf(const SaleDocument& booking) {
    const QString code = booking.code.value_or(QString());
    return code.isEmpty() ? booking.id : code;
}

// Builds a local list and puts it in place only at the end, so after an exception the old
// bookings, selection and version remain and the reason is in _listError. changed() goes out once
// with loading set and once when done.
void ArrangeTableState::search() {
    _loading = true;
    _listError.clear();
    emit changed();
    try {
        const auto [accountId, locationId] = _services.scope();
        const DateTime start = *DateTime::local(_from.year(), _from.month(), _from.day());
        // The end is the midnight after the last day and is itself excluded. With a range from the
        // 10th to the 12th it is the 13th at 00:00: a check-in on the 12th at 23:59 stays, one on
        // the 13th at 00:00 is dropped.
        const QDate after = _to.addDays(1);
        const DateTime end = *DateTime::local(after.year(), after.month(), after.day());
        const QString needle = _searchText.trimmed().toLower();
        std::vector<SaleDocument> list;
        // Signed out, or with the first day after the last, the query is not run and the list is
        // empty without an error.
        if (!accountId.isEmpty() && _from <= _to) {
            for (auto& booking : _services.waiting(accountId, locationId, _from, _to)) {
                // The query cuts by day in any zone; the exact range is checked here.
                if (booking.dispStatus != u"1" || !booking.tableId.isEmpty() || !booking.checkinDate) continue;
                if (*booking.checkinDate < start || !(*booking.checkinDate < end)) continue;
                // Only the code is searched, so a booking without a code drops out once a search
                // text is given.
                if (!needle.isEmpty() && !booking.code.value_or(QString()).toLower().contains(needle)) continue;
                list.push_back(std::move(booking));
            }
        }
        // The comparison reads checkinDate unchecked, because the loop has dropped bookings
        // without one. Equal times keep the query's order.
        std::stable_sort(list.begin(), list.end(), [](const SaleDocument& a, const SaleDocument& b) {
            return *a.checkinDate < *b.checkinDate;
        });
        _bookings = std::move(list);
        ++_listVersion;
        if (_selectedId && !selected()) _selectedId.reset();
    } catch (const std::exception& error) {
        log::warn(kArrangeLogTag, QStringLiteral("arrange table list load failed"), describeError(error));
        _listError = booking_text::couldNotRead(QString::fromUtf8(error.what()));
    }
    _loading = false;
    emit changed();
}

void ArrangeTableState::select(const QString& id) {
    _selectedId = id;
    emit changed();
}

// The pointer leads into _bookings and must not be kept across search(), which replaces that list.
const SaleDocument* ArrangeTableState::selected() const {
    if (!_selectedId) return nullptr;
    for (const auto& booking : _bookings) {
        if (booking.id == *_selectedId) return &booking;
    }
    return nullptr;
}

void ArrangeTableState::say(const QString& text) {
    _message = text;
    emit toast(text);
}

std::optional<TablePickState> ArrangeTableState::openPicker() {
    if (!selected()) {
        say(booking_text::chooseToArrange());
        return std::nullopt;
    }
    // Free means listed but not occupied: with tables T1, T2 and T3 and T2 occupied, the picker
    // gets T1 and T3.
    const std::set<QString> occupied = _services.occupied();
    std::vector<DiningTable> free;
    for (const auto& table : _services.tables()) {
        if (!occupied.contains(table.tableId)) free.push_back(table);
    }
    if (free.empty()) {
        say(booking_text::noFreeTable());
        return std::nullopt;
    }
    return TablePickState(std::move(free), _services.areas());
}

bool ArrangeTableState::arrange(const DiningTable& table, const std::optional<QString>& areaName) {
    const SaleDocument* chosen = selected();
    if (!chosen) {
        say(booking_text::chooseToArrange());
        return false;
    }
    SaleDocument booking = *chosen;
    booking.tableId = table.tableId;
    booking.tableName = table.tableName;
    booking.areaId = table.areaId;
    booking.areaName = areaName;
    booking.dispStatus = QStringLiteral("2");
    booking.updDttm = _services.clock();
    try {
        _services.enqueueOrder(booking);
    } catch (const std::exception& error) {
        log::warn(kArrangeLogTag, QStringLiteral("booking arrange failed"), describeError(error));
        _actionError = booking_text::couldNotArrange(QString::fromUtf8(error.what()));
        emit changed();
        return false;
    }
    _actionError.clear();
    // The list is not read again here, so the booking stays in bookings() until the next search().
    say(booking_text::arranged(labelOf(booking), table.tableName));
    return true;
}

std::optional<QString> ArrangeTableState::cancelQuestion() {
    const SaleDocument* chosen = selected();
    if (!chosen) {
        say(booking_text::chooseToCancel());
        return std::nullopt;
    }
    return booking_text::cancelQuestion(labelOf(*chosen), chosen->customerName.value_or(QString()));
}

bool ArrangeTableState::cancelSelected() {
    const SaleDocument* chosen = selected();
    if (!chosen) {
        say(booking_text::chooseToCancel());
        return false;
    }
    // The copy is also needed after storing: search() below replaces the list that chosen points
    // into, while the closing message still needs the label.
    SaleDocument booking = *chosen;
    booking.dispStatus = QStringLiteral("7");
    booking.updDttm = _services.clock();
    try {
        _services.enqueueCancel(booking);
    } catch (const std::exception& error) {
        log::warn(kArrangeLogTag, QStringLiteral("booking cancel failed"), describeError(error));
        _actionError = booking_text::couldNotCancel(QString::fromUtf8(error.what()));
        emit changed();
        return false;
    }
    _actionError.clear();
    search();
    say(booking_text::cancelled(labelOf(booking)));
    return true;
}

}  // namespace vyk
