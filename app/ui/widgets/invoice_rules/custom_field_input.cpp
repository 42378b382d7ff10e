/*
 * Builds the editor for one custom field and reports what the user enters. The constructor makes
 * either a drop-down, for the type "choice", or a text line with an error label; the controls of
 * the other branch stay null, and the methods rely on that. Text is reported on each edit without
 * a check, while validation runs on Enter or loss of focus and only decides which message shows.
 */
#include "ui/widgets/invoice_rules/custom_field_input.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "application/invoice_rules/custom_field_texts.h"
#include "domain/custom_fields/custom_field_value.h"
#include "l10n/app_localizations.h"
#include "ui/pos_theme.h"
#include "ui/widgets/kit_label.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/v1_dropdown.h"
#include "ui/widgets/v1_text_input.h"

namespace vyk {

// Without a label the field's own name is shown.
CustomFieldInput::CustomFieldInput(CustomFieldDef field, const QString& initialValue,
                                   std::function<void(const QString&)> onChanged, std::optional<QString> label,
                                   bool isRequired, QWidget* parent)
    : QWidget(parent), _field(std::move(field)), _onChanged(std::move(onChanged)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto* labelRow = new QHBoxLayout;
    labelRow->setSpacing(0);
    labelRow->addWidget(new KitElidedLabel(label.value_or(_field.fieldName), kitFont(13), Qt::white, this), 1);
    // Only for display: isRequired is not kept, so _check() does not take it into account.
    if (isRequired) {
        const QColor error(0xFF, 0x6B, 0x4A);
        labelRow->addWidget(new KitElidedLabel(QStringLiteral(" *"), kitFont(13, QFont::Bold), error, this));
        labelRow->addSpacing(6);
        labelRow->addWidget(new KitElidedLabel(pickText(QStringLiteral("Bắt buộc khi thanh toán"),
                                                        QStringLiteral("Required at payment"),
                                                        QStringLiteral("Obligatoire au paiement")),
                                               kitFont(11), error, this));
    }
    column->addLayout(labelRow);

    if (_field.fieldType == u"choice") {
        // The first entry has an empty key, so going back to it reports an empty value.
        QList<V1MenuItem> items{{QString(), pickText(QStringLiteral("(Chưa chọn)"), QStringLiteral("(Not selected)"),
                                                     QStringLiteral("(Non choisi)"))}};
        // A stored key that is no longer among the active options selects the empty entry. With
        // options a and b, a stored c shows as "(Not selected)".
        bool known = false;
        for (const auto& option : _field.activeOptions()) {
            items.push_back({option.key, option.label});
            known = known || option.key == initialValue;
        }
        _choiceBox = new V1Dropdown(known ? initialValue : QString(), items,
                                    [this](const QVariant& value) {
                                        if (_onChanged) _onChanged(value.toString());
                                    },
                                    36, this);
        _choiceBox->setObjectName(QStringLiteral("customFieldChoice"));
        column->addWidget(_choiceBox);
    } else {
        _edit = new QLineEdit(this);
        _edit->setObjectName(QStringLiteral("customFieldText"));
        _edit->setStyleSheet(v1FieldStyleSheet(false));
        _edit->setMinimumHeight(36);
        // The stored value is shown in its display form; an empty one skips the formatter so that
        // the placeholder can appear.
        _edit->setText(initialValue.isEmpty() ? QString() : formatCustomFieldValue(_field, initialValue));
        if (_field.fieldType == u"date") {
            _edit->setPlaceholderText(pickText(QStringLiteral("dd/mm/yyyy"), QStringLiteral("dd/mm/yyyy"),
                                               QStringLiteral("jj/mm/aaaa")));
        } else if (!_field.helpText.isEmpty()) {
            _edit->setPlaceholderText(_field.helpText);
        }
        // A hint for on-screen keyboards only; other characters can still be typed and are left to
        // _check().
        if (_field.fieldType == u"number") _edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        _edit->installEventFilter(this);
        // textEdited stays silent for setText(), so filling in the initial value is not reported
        // as an edit.
        connect(_edit, &QLineEdit::textEdited, this, [this](const QString& text) {
            // The old message goes at the first keystroke, and the new text is judged at the next
            // check.
            if (_errorCode) showError(std::nullopt);
            if (_onChanged) _onChanged(text);
        });
        connect(_edit, &QLineEdit::returnPressed, this, [this] { _check(); });
        column->addWidget(_edit);
        _error = new QLabel(this);
        _error->setWordWrap(true);
        _error->setFont(kitFont(12));
        _error->setStyleSheet(QStringLiteral("color: #FF6B4A; background: transparent;"));
        // Room for two lines: with a line spacing of 16 the label is at most 34 pixels high.
        _error->setMaximumHeight(_error->fontMetrics().lineSpacing() * 2 + 2);
        _error->hide();
        column->addWidget(_error);
        // Focus given to this widget lands in the text line.
        setFocusProxy(_edit);
    }
}

QString CustomFieldInput::errorText() const {
    // isVisibleTo() ignores whether the window itself is on screen, so a message counts even in a
    // form not yet shown. Choice fields have no error label and give an empty text.
    return _error && _error->isVisibleTo(this) ? _error->text() : QString();
}

// Only watches: the event is passed on, since the line edit must still handle its own loss of
// focus.
bool CustomFieldInput::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _edit && event->type() == QEvent::FocusOut) _check();
    return QWidget::eventFilter(watched, event);
}

// Changes the message only, and neither alters the text nor calls _onChanged. Choice fields have
// nothing to check.
void CustomFieldInput::_check() {
    if (!_edit) return;
    showError(validateCustomFieldValue(_field, _edit->text()).error);
}

// Needs the error label, so it may be called only for text fields. The code is remembered so that
// the next edit knows there is a message to clear; a code without a text hides the label.
void CustomFieldInput::showError(const std::optional<QString>& code) {
    _errorCode = code;
    const auto text = customFieldErrorText(code);
    _error->setText(text.value_or(QString()));
    _error->setVisible(text.has_value());
}

}  // namespace vyk
