#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "domain/custom_fields/custom_field_def.h"

class QLabel;
class QLineEdit;

namespace vyk {

class V1Dropdown;

/// The input of one custom field: a drop-down of the active options for
/// choice fields, else a text field that shows why a value is refused once
/// focus leaves it or on Enter. Every edit reaches `onChanged` raw.
class CustomFieldInput : public QWidget {
    Q_OBJECT
public:
    CustomFieldInput(CustomFieldDef field, const QString& initialValue, std::function<void(const QString&)> onChanged,
                     std::optional<QString> label = std::nullopt, bool isRequired = false, QWidget* parent = nullptr);

    const CustomFieldDef& field() const { return _field; }
    QLineEdit* lineEdit() const { return _edit; }
    V1Dropdown* dropdown() const { return _choiceBox; }
    /// The message under the field, or "" while none shows.
    QString errorText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _check();
    void showError(const std::optional<QString>& code);

    CustomFieldDef _field;
    std::function<void(const QString&)> _onChanged;
    QLineEdit* _edit = nullptr;
    V1Dropdown* _choiceBox = nullptr;
    QLabel* _error = nullptr;
    std::optional<QString> _errorCode;
};

}  // namespace vyk
