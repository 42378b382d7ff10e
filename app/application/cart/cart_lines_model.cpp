/*
 * Keeps row copies in step with a sale's lines and tells Qt views the smallest change it can work
 * out. Lines come from a live sale, whose changed signal runs follow(), or from a callback, which
 * is read again when refresh() or setFieldSummary() is called. follow() compares ids to choose
 * between an insert, a removal, an in-place pass by updateRows() and a full reset(). Rows are
 * filled through update(), and data() answers from those copies, not from the lines.
 */
#include "application/cart/cart_lines_model.h"

#include "core/current_sale.h"
#include "core/money_format.h"

namespace vyk {

CartLinesModel::CartLinesModel(CurrentSale& sale, QObject* parent) : QAbstractListModel(parent), _sale(&sale) {
    // The rows are filled before the signal is connected, so the first follow() has something to
    // compare with. No reset signals are needed because no view can hold the model yet.
    const auto& lines = sale.state().details;
    _rows.reserve(lines.size());
    for (const SaleLine& line : lines) _rows.push_back(rowOf(line));
    connect(&sale, &CurrentSale::changed, this, &CartLinesModel::follow);
}

// Nothing is connected here: after this first read the owner has to call refresh() when the
// document behind the callback changes.
CartLinesModel::CartLinesModel(LineSource lines, QObject* parent) : QAbstractListModel(parent), _source(std::move(lines)) {
    const auto& now = sourceLines();
    _rows.reserve(now.size());
    for (const SaleLine& line : now) _rows.push_back(rowOf(line));
}

const std::vector<SaleLine>& CartLinesModel::sourceLines() const {
    // A static empty list gives the returned reference something that outlives the call when there
    // is no sale or the callback returns null.
    static const std::vector<SaleLine> kNoLines;
    if (_source) {
        const std::vector<SaleLine>* lines = _source();
        return lines ? *lines : kNoLines;
    }
    return _sale ? _sale->state().details : kNoLines;
}

void CartLinesModel::setFieldSummary(FieldSummary summary) {
    _fieldSummary = std::move(summary);
    refresh();
}

void CartLinesModel::refresh() {
    follow();
}

CartLineRow CartLinesModel::rowOf(const SaleLine& line) const {
    CartLineRow row;
    update(row, line);
    return row;
}

// Writes only the fields that differ and reports whether there was one. That result decides which
// rows updateRows() announces, so a new field has to go through take or takeText to reach the
// screen.
bool CartLinesModel::update(CartLineRow& row, const SaleLine& line) const {
    bool changed = false;
    auto take = [&changed](auto& field, const auto& value) {
        if (field == value) return;
        field = value;
        changed = true;
    };
    // A text the row copied from the line shares its buffer while unchanged:
    // most rows of a change are told apart without comparing characters.
    auto takeText = [&changed](QString& field, const QString& value) {
        if (field.constData() == value.constData() && field.size() == value.size()) return;
        if (field == value) {
            field = value;  // share the buffer from now on
            return;
        }
        field = value;
        changed = true;
    };
    static const QString kNoText;
    auto optionalText = [](const std::optional<QString>& text) -> const QString& { return text ? *text : kNoText; };
    takeText(row.id, line.id);
    takeText(row.productCode, line.productCode);
    takeText(row.productName, line.productName);
    takeText(row.unitName, optionalText(line.unitName));
    takeText(row.note, optionalText(line.description));
    // A summary only exists for lines with custom fields; most have none.
    if (_fieldSummary && !line.customFields.isEmpty())
        take(row.fieldSummary, _fieldSummary(line));
    else
        takeText(row.fieldSummary, kNoText);
    take(row.quantity, line.quantity);
    take(row.productPrice, line.productPrice);
    take(row.price, line.price);
    take(row.reductionAmount, line.reductionAmount);
    take(row.amount, line.amount);
    // Quantity 3 with 1 printed gives 2. The result is negative when more was printed than the
    // line now holds, and UnsentRole then shows no text.
    take(row.unsent, line.quantity - line.printedQuantity);
    return changed;
}

void CartLinesModel::follow() {
    if (!_sale && !_source) return;
    const auto& lines = sourceLines();
    const std::size_t now = lines.size();
    const std::size_t before = _rows.size();

    // The first place where the ids part.
    std::size_t first = 0;
    // Bounding the walk by the shorter list keeps both indexes valid. If every shared place
    // matches, first ends at common, which is the spot for a line appended at the end.
    const std::size_t common = std::min(now, before);
    while (first < common && lines[first].id == _rows[first].id) ++first;

    if (now == before) {
        if (first != now) {
            reset();
            return;
        }
        updateRows();
        return;
    }
    if (now == before + 1) {
        // One line added at `first`: the rest must follow in the same order.
        for (std::size_t i = first; i < before; ++i) {
            if (lines[i + 1].id != _rows[i].id) {
                reset();
                return;
            }
        }
        const int at = static_cast<int>(first);
        // Qt needs the begin call before _rows changes and the end call after it, or views and
        // persistent indexes lose their place.
        beginInsertRows({}, at, at);
        _rows.insert(_rows.begin() + static_cast<std::ptrdiff_t>(first), rowOf(lines[first]));
        endInsertRows();
        // Other lines may have changed along with the added one, so the remaining rows are
        // compared too. This has to wait for the insert, because updateRows() pairs rows and lines
        // by position.
        updateRows();
        return;
    }
    if (now + 1 == before) {
        for (std::size_t i = first; i < now; ++i) {
            if (lines[i].id != _rows[i + 1].id) {
                reset();
                return;
            }
        }
        const int at = static_cast<int>(first);
        beginRemoveRows({}, at, at);
        _rows.erase(_rows.begin() + static_cast<std::ptrdiff_t>(first));
        endRemoveRows();
        updateRows();
        return;
    }
    reset();
}

// Needs as many lines as rows, in the same order, since lines is indexed without a check.
// Neighbouring changes are merged into one signal: if rows 1, 2 and 4 of five changed, it emits 1
// to 2 inside the loop and 4 to 4 after it.
void CartLinesModel::updateRows() {
    const auto& lines = sourceLines();
    int runStart = -1;
    const int count = static_cast<int>(_rows.size());
    for (int row = 0; row < count; ++row) {
        const bool changed = update(_rows[static_cast<std::size_t>(row)], lines[static_cast<std::size_t>(row)]);
        if (changed && runStart < 0) runStart = row;
        if (!changed && runStart >= 0) {
            emit dataChanged(index(runStart), index(row - 1));
            runStart = -1;
        }
    }
    if (runStart >= 0) emit dataChanged(index(runStart), index(count - 1));
}

void CartLinesModel::reset() {
    beginResetModel();
    _rows.clear();
    const auto& lines = sourceLines();
    _rows.reserve(lines.size());
    for (const SaleLine& line : lines) _rows.push_back(rowOf(line));
    endResetModel();
}

int CartLinesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_rows.size());
}

int CartLinesModel::rowOfLine(const QString& lineId) const {
    for (std::size_t i = 0; i < _rows.size(); ++i)
        if (_rows[i].id == lineId) return static_cast<int>(i);
    return -1;
}

QString CartLinesModel::quantityText(const Decimal& quantity) {
    return quantity.toString();
}

QString CartLinesModel::priceText(const CartLineRow& row) {
    return fmtMoney(row.productPrice.sign() > 0 ? row.productPrice : row.price);
}

QVariant CartLinesModel::data(const QModelIndex& index, int role) const {
    // rowAt() does no bounds check, so a stale index has to be turned away here.
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
    const CartLineRow& row = rowAt(index.row());
    switch (role) {
    case LineIdRole:
        return row.id;
    case Qt::DisplayRole:
    case CodeAndNameRole:
        return row.productCode.isEmpty() ? row.productName : row.productCode + QStringLiteral(" - ") + row.productName;
    case Qt::ToolTipRole: {
        // The whole name and the unit: a narrow list cuts the name, and two
        // lines of one product differ by their unit.
        QString whole = row.productCode.isEmpty() ? row.productName
                                                  : row.productCode + QStringLiteral(" - ") + row.productName;
        if (!row.unitName.isEmpty()) whole += QStringLiteral(" (") + row.unitName + QLatin1Char(')');
        // The custom-field summary under the name is cut to the row too.
        if (!row.fieldSummary.isEmpty())
            return whole.toHtmlEscaped() + QStringLiteral("<br>") + row.fieldSummary.toHtmlEscaped();
        return whole.toHtmlEscaped();
    }
    case ProductNameRole:
        return row.productName;
    case QuantityRole:
        return quantityText(row.quantity);
    case UnitRole:
        return row.unitName;
    case PriceRole:
        return priceText(row);
    case AmountRole:
        return fmtMoney(row.amount);
    case DiscountRole:
        return row.reductionAmount.sign() > 0 ? fmtMoney(row.reductionAmount) : QString();
    case DiscountActiveRole:
        return row.reductionAmount.sign() > 0;
    case NoteRole:
        return row.note;
    case HasNoteRole:
        return !row.note.isEmpty();
    case FieldSummaryRole:
        return row.fieldSummary;
    case UnsentRole:
        return row.unsent > Decimal() ? quantityText(row.unsent) : QString();
    default:
        return {};
    }
}

QHash<int, QByteArray> CartLinesModel::roleNames() const {
    // These names are what QML delegates bind to, so renaming one breaks its bindings without a
    // C++ compile error.
    return {{LineIdRole, "lineId"},           {CodeAndNameRole, "codeAndName"}, {ProductNameRole, "productName"},
            {QuantityRole, "quantity"},       {UnitRole, "unit"},               {PriceRole, "price"},
            {AmountRole, "amount"},           {DiscountRole, "discount"},       {DiscountActiveRole, "discountActive"},
            {NoteRole, "note"},               {HasNoteRole, "hasNote"},         {FieldSummaryRole, "fieldSummary"},
            {UnsentRole, "unsent"}};
}

}  // namespace vyk
