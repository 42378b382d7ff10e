#pragma once

#include <QWidget>
#include <functional>

namespace vyk {

class V1Button;

/// One form row: label column, a 14 px column with a red "*" when required,
/// the field, and a bottom gap.
class V1FormRow : public QWidget {
    Q_OBJECT
public:
    V1FormRow(const QString& label, QWidget* field, bool required = false, int labelWidth = 104, int bottomGap = 10,
              QWidget* parent = nullptr);
};

/// Two fields in one row, the right one with its own right-aligned label.
class V1FieldPair : public QWidget {
    Q_OBJECT
public:
    V1FieldPair(QWidget* left, const QString& rightLabel, QWidget* right, QWidget* parent = nullptr);
};

/// The centred "Save" and "Reset" buttons of an edit form.
class V1FormActions : public QWidget {
    Q_OBJECT
public:
    V1FormActions(std::function<void()> onSave, std::function<void()> onReset, bool busy = false,
                  QWidget* parent = nullptr);
    /// While busy both buttons are disabled.
    void setBusy(bool busy);
    V1Button* saveButton() const { return _save; }
    V1Button* resetButton() const { return _reset; }

private:
    std::function<void()> _onSave;
    std::function<void()> _onReset;
    V1Button* _save;
    V1Button* _reset;
};

/// A 1 px line across a form, 2 px above and 10 px below.
class V1FormDivider : public QWidget {
    Q_OBJECT
public:
    explicit V1FormDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace vyk
