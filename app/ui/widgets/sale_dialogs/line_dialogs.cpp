#include "ui/widgets/sale_dialogs/line_dialogs.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QValidator>
#include <QVBoxLayout>

#include "core/current_sale.h"
#include "domain/sale/sale_line.h"
#include "l10n/app_localizations.h"
#include "ui/pos_theme.h"
#include "ui/widgets/invoice_rules/custom_field_input.h"
#include "ui/widgets/kit_focus_ring.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/note_tag_pad.h"
#include "ui/widgets/number_keypad.h"
#include "ui/widgets/show_v1_dialog.h"
#include "ui/widgets/select_all_on_focus.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_dialog.h"
#include "ui/widgets/v1_dialog_route.h"
#include "ui/widgets/v1_text_input.h"

namespace vyk {

namespace {

QLabel* lineDialogLabel(const QString& text, QWidget* parent, qreal size = 14, QFont::Weight weight = QFont::Normal) {
    auto* label = new QLabel(text, parent);
    label->setFont(kitFont(size, weight));
    label->setStyleSheet(QStringLiteral("color:#F0F0F0"));
    return label;
}

QString lineDialogCancelText() { return pickText(QStringLiteral("Hủy"), QStringLiteral("Cancel"), QStringLiteral("Annuler")); }
QString lineDialogSaveText() { return pickText(QStringLiteral("Lưu"), QStringLiteral("Save"), QStringLiteral("Sauvegarder")); }

// Digits and one "." only, refused as typed.
class LineQuantityValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        return lineQuantityTextAccepted(input) ? Acceptable : Invalid;
    }
};

V1TextInput* lineNoteField(const QString& note, QWidget* parent) {
    auto* field = new V1TextInput(
        V1TextInputOptions{.text = note,
                           .hint = pickText(QStringLiteral("Ít đá, không hành, cay..."),
                                            QStringLiteral("Less ice, no onion, spicy..."),
                                            QStringLiteral("Peu de glace, sans oignon, épicé...")),
                           .maxLines = 2},
        parent);
    field->setObjectName(QStringLiteral("lineNoteField"));
    return field;
}

QString lineNoteLabelText() {
    return pickText(QStringLiteral("Ghi chú sản phẩm"), QStringLiteral("Product note"), QStringLiteral("Note de produit"));
}

// The line edit dialog's body: quantity, note, "More information".
class LineEditPanel : public QWidget {
public:
    LineEditPanel(V1DialogRoute& route, const SaleLine& line, LineEditFieldSetup setup)
        : _route(&route), _qty(line.quantity), _current(line.customFields), _setup(std::move(setup)) {
        setObjectName(QStringLiteral("lineEditBody"));
        setFixedWidth(400);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        column->addWidget(lineDialogLabel(
            pickText(QStringLiteral("Số lượng"), QStringLiteral("Quantity"), QStringLiteral("Quantité")), this, 13));
        auto* row = new QHBoxLayout;
        // Made inside the panel in the row's order, so Tab and Backtab walk
        // "−", the field, "+" as they are drawn.
        auto* minus = new V1Button(QStringLiteral("−"), [this] { setQty(_qty - Decimal(1)); },
                                   V1ButtonStyle{.minWidth = 44, .fontSize = 18}, this);
        minus->setObjectName(QStringLiteral("lineQtyMinus"));
        row->addWidget(minus);
        _qtyField = new QLineEdit(lineQuantityLabel(_qty), this);
        _qtyField->setObjectName(QStringLiteral("lineQtyField"));
        _qtyField->setFixedWidth(80);
        _qtyField->setAlignment(Qt::AlignCenter);
        _qtyField->setFont(kitFont(16, QFont::Bold));
        _qtyField->setStyleSheet(v1FieldStyleSheet(false));
        // A negative quantity is shown as it is; the first edit makes it typed digits.
        _qtyField->setValidator(new LineQuantityValidator(_qtyField));
        // Typed digits replace the quantity, however the field gains the focus.
        new SelectAllOnFocus(_qtyField);
        QObject::connect(_qtyField, &QLineEdit::textEdited, this,
                         [this](const QString& text) { _qty = lineQuantityOfText(text); });
        QObject::connect(_qtyField, &QLineEdit::returnPressed, this, [this] { save(); });
        row->addWidget(_qtyField);
        auto* plus = new V1Button(QStringLiteral("+"), [this] { setQty(_qty + Decimal(1)); },
                                  V1ButtonStyle{.minWidth = 44, .fontSize = 18}, this);
        plus->setObjectName(QStringLiteral("lineQtyPlus"));
        row->addWidget(plus);
        row->addStretch(1);
        column->addLayout(row);
        column->addWidget(lineDialogLabel(lineNoteLabelText(), this, 13));
        _note = lineNoteField(line.description.value_or(QString()), this);
        column->addWidget(_note);
        // A product without note tags opens on its note, typed at once ("2 ly
        // đá"); one with tags opens on the quantity and picks its note from them.
        QWidget* opensOn = _setup.noteTags.isEmpty() && _note->editor() ? static_cast<QWidget*>(_note->editor())
                                                                          : static_cast<QWidget*>(_qtyField);
        opensOn->setProperty("v1Autofocus", true);
        if (!_setup.noteTags.isEmpty()) column->addWidget(new NoteTagPad(_setup.noteTags, _note->editor(), this));
        if (!_setup.fields.empty()) {
            column->addWidget(lineDialogLabel(pickText(QStringLiteral("Thông tin thêm"), QStringLiteral("More information"),
                                                       QStringLiteral("Informations supplémentaires")),
                                              this, 15, QFont::DemiBold));
            for (const CustomFieldDef& field : _setup.fields) {
                const QString id = field.customFieldId;
                auto* input = new CustomFieldInput(
                    field, line.customFields.value(id).value_or(QString()),
                    [this, id](const QString& text) { _edited.insert(id, text); }, std::nullopt,
                    _setup.isRequired && _setup.isRequired(id), this);
                input->setObjectName(QStringLiteral("lineCustomField:") + id);
                input->setFixedWidth(380);
                column->addWidget(input);
            }
        }
    }

    QList<QWidget*> actions() {
        auto* cancel = new V1Button(lineDialogCancelText(), [this] {
            if (_route) _route->dismiss();
        });
        cancel->setObjectName(QStringLiteral("lineEditCancel"));
        auto* save = new V1Button(lineDialogSaveText(), [this] { this->save(); });
        save->setObjectName(QStringLiteral("lineEditSave"));
        return {cancel, save};
    }

private:
    void setQty(const Decimal& q) {
        _qty = q < Decimal(0) ? Decimal(0) : q;
        _qtyField->setText(lineQuantityLabel(_qty));
    }

    void save() {
        if (!_route || _route->isClosed()) return;
        LineEdit edit{_qty, _note->text().trimmed(), std::nullopt};
        if (!_setup.fields.empty()) edit.customFields = lineFieldsResult(_current, _edited, _setup.fields);
        if (QWidget* focused = focusWidget()) focused->clearFocus();
        _route->close(edit);
    }

    QPointer<V1DialogRoute> _route;
    Decimal _qty;
    OrderedTextMap _current;
    OrderedTextMap _edited;
    LineEditFieldSetup _setup;
    QLineEdit* _qtyField = nullptr;
    V1TextInput* _note = nullptr;
};

// The quantity keypad: digits and "." from the keys and the keyboard (no
// comma), Enter saves, Escape closes.
class LineQuantityPanel : public QWidget {
public:
    LineQuantityPanel(V1DialogRoute& route, const Decimal& quantity, bool negative)
        : _route(&route), _negative(negative), _entry(LineQuantityEntry::startingAt(quantity)) {
        setObjectName(QStringLiteral("lineQuantityBody"));
        setFixedWidth(340);
        setFocusPolicy(Qt::StrongFocus);
        setProperty("v1Autofocus", true);
        // It takes the keys for the quantity it shows: the kit's ring says so.
        drawFocusRingWhileFocused(this, this, 6, 4);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        auto* row = new QHBoxLayout;
        row->addWidget(lineDialogLabel(
            negative ? pickText(QStringLiteral("Số lượng trả lại"), QStringLiteral("Return quantity"),
                                QStringLiteral("Quantité retournée"))
                     : pickText(QStringLiteral("Số lượng"), QStringLiteral("Quantity"), QStringLiteral("Quantité")),
            this, 15, QFont::DemiBold));
        _value = lineDialogLabel(QString(), this, 22, QFont::Bold);
        _value->setObjectName(QStringLiteral("lineQuantityValue"));
        // Digits of one width: the entry grows by whole cells as it is typed.
        _value->setFont(moneyStyle(22).font);
        _value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        _value->setMinimumHeight(44);
        row->addWidget(_value, 1);
        column->addLayout(row);
        _error = lineDialogLabel(QString(), this, 13);
        _error->setObjectName(QStringLiteral("lineQuantityError"));
        _error->setStyleSheet(QStringLiteral("color:#FF6B5A"));
        // Its line is kept while empty, so an error does not grow the dialog.
        _error->setMinimumHeight(18);
        column->addWidget(_error);
        column->addWidget(new NumberKeypad([this](const QString& key) { key_(key); }, [this] { key_(QStringLiteral("<")); },
                                           [this] {
                                               _entry.value.clear();
                                               _entry.error.clear();
                                               _entry.fresh = false;
                                               refresh();
                                           },
                                           false, this));
        refresh();
    }

    void submit() {
        if (!_route || _route->isClosed()) return;
        const auto quantity =
            submitLineQuantity(_entry, _negative,
                               pickText(QStringLiteral("Số lượng phải là số lớn hơn 0."),
                                        QStringLiteral("The quantity must be a number greater than 0."),
                                        QStringLiteral("La quantité doit être un nombre supérieur à 0.")));
        if (quantity) {
            _route->close(*quantity);
            return;
        }
        refresh();
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const QString text = event->text();
        if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
            key_(QStringLiteral("<"));
        } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            submit();
        } else if (event->key() == Qt::Key_Escape) {
            if (_route) _route->dismiss();
        } else if (text.size() == 1 && ((text[0] >= u'0' && text[0] <= u'9') || text[0] == u'.')) {
            key_(text);
        } else {
            QWidget::keyPressEvent(event);
            return;
        }
        event->accept();
    }

private:
    void key_(const QString& key) {
        lineQuantityKey(_entry, key);
        refresh();
    }

    void refresh() {
        _value->setText(_entry.value.isEmpty() ? QStringLiteral("0") : _entry.value);
        const bool error = !_entry.error.isEmpty();
        _value->setStyleSheet(error ? QStringLiteral("color:#F0F0F0; border:2px solid #E53935; border-radius:4px; padding:0 8px")
                                    : QStringLiteral("color:#F0F0F0; border:1px solid #9E9E9E; border-radius:4px; padding:0 8px"));
        _error->setText(_entry.error);
    }

    QPointer<V1DialogRoute> _route;
    bool _negative;
    LineQuantityEntry _entry;
    QLabel* _value = nullptr;
    QLabel* _error = nullptr;
};

}  // namespace

QCoro::Task<std::optional<LineEdit>> showLineEditDialog(QWidget* context, SaleLine line) {
    return showLineEditDialog(context, std::move(line), LineEditFieldSetup{});
}

QCoro::Task<std::optional<LineEdit>> showLineEditDialog(QWidget* context, SaleLine line, LineEditFieldSetup fields) {
    V1DialogBuilder build = [&](V1DialogRoute& route) -> QWidget* {
        auto* body = new LineEditPanel(route, line, fields);
        V1Dialog* dialog = makeV1AlertDialog(
            route, V1AlertOptions{.title = line.productName, .content = body, .actions = body->actions()});
        dialog->setObjectName(QStringLiteral("lineEditDialog"));
        return dialog;
    };
    co_return co_await showV1Dialog<LineEdit>(context, build);
}

QCoro::Task<std::optional<Decimal>> showLineQuantityDialog(QWidget* context, Decimal quantity, QString productName,
                                                           bool negative) {
    V1DialogBuilder build = [&](V1DialogRoute& route) -> QWidget* {
        auto* body = new LineQuantityPanel(route, quantity, negative);
        auto* cancel = new V1Button(lineDialogCancelText(), [r = QPointer<V1DialogRoute>(&route)] {
            if (r) r->dismiss();
        });
        auto* save = new V1Button(lineDialogSaveText(), [body] { body->submit(); });
        save->setObjectName(QStringLiteral("lineQuantitySave"));
        const QString title =
            (negative ? pickText(QStringLiteral("Số lượng trả — "), QStringLiteral("Return quantity — "),
                                 QStringLiteral("Quantité retournée — "))
                      : pickText(QStringLiteral("Số lượng — "), QStringLiteral("Quantity — "), QStringLiteral("Quantité — "))) +
            productName;
        V1Dialog* dialog =
            makeV1AlertDialog(route, V1AlertOptions{.title = title, .content = body, .actions = {cancel, save}});
        dialog->setObjectName(QStringLiteral("lineQuantityDialog"));
        return dialog;
    };
    co_return co_await showV1Dialog<Decimal>(context, build);
}

QCoro::Task<std::optional<QString>> showLineNoteDialog(QWidget* context, SaleLine line, QStringList noteTags) {
    V1DialogBuilder build = [&](V1DialogRoute& route) -> QWidget* {
        auto* body = new QWidget;
        body->setObjectName(QStringLiteral("lineNoteBody"));
        body->setFixedWidth(380);
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(lineDialogLabel(lineNoteLabelText(), body, 13));
        V1TextInput* note = lineNoteField(line.description.value_or(QString()), body);
        if (note->editor()) note->editor()->setProperty("v1Autofocus", true);
        column->addWidget(note);
        if (!noteTags.isEmpty()) column->addWidget(new NoteTagPad(noteTags, note->editor(), body));
        QPointer<V1DialogRoute> guard(&route);
        auto* cancel = new V1Button(lineDialogCancelText(), [guard] {
            if (guard) guard->dismiss();
        });
        auto* save = new V1Button(lineDialogSaveText(), [guard, note] {
            if (guard && !guard->isClosed()) guard->close(note->text().trimmed());
        });
        save->setObjectName(QStringLiteral("lineNoteSave"));
        const QString title =
            pickText(QStringLiteral("Ghi chú: "), QStringLiteral("Note: "), QStringLiteral("Note: ")) + line.productName;
        V1Dialog* dialog =
            makeV1AlertDialog(route, V1AlertOptions{.title = title, .content = body, .actions = {cancel, save}});
        dialog->setObjectName(QStringLiteral("lineNoteDialog"));
        return dialog;
    };
    co_return co_await showV1Dialog<QString>(context, build);
}

QCoro::Task<> editCartLine(QWidget* context, CurrentSale& cart, QString lineId,
                           std::function<QCoro::Task<bool>(const QString&, const Decimal&)> inStock) {
    return editCartLine(context, cart, std::move(lineId), std::move(inStock), LineEditFieldSetup{});
}

QCoro::Task<> editCartLine(QWidget* context, CurrentSale& cart, QString lineId,
                           std::function<QCoro::Task<bool>(const QString&, const Decimal&)> inStock,
                           LineEditFieldSetup fields) {
    QPointer<QWidget> screen(context);
    std::optional<SaleLine> line;
    for (const SaleLine& candidate : cart.state().details)
        if (candidate.id == lineId) line = candidate;
    if (!line) co_return;
    const std::optional<LineEdit> edit = co_await showLineEditDialog(context, *line, std::move(fields));
    if (!edit || !screen) co_return;
    co_await applyLineEdit(cart, lineId, *edit, std::move(inStock));
}

}  // namespace vyk
