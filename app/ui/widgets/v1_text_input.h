#pragma once

#include <QWidget>
#include <functional>
#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QLabel;
class QValidator;

namespace vyk {

/// Settings of a V1TextInput.
struct V1TextInputOptions {
    QString text{};
    QString hint{};
    /// The field's message for its current text, or nothing when valid.
    std::function<std::optional<QString>(const QString&)> validator{};
    /// Input rule (owned by the field); single-line fields only.
    QValidator* inputRule = nullptr;
    int maxLines = 1;
    std::optional<int> maxLength{};  ///< holds for multi-line fields too; no counter is shown
    bool autofocus = false;
    std::function<void(const QString&)> onSubmitted{};  ///< runs on Enter
};

/// The kit's dark text field (single or multi-line) with its message line.
class V1TextInput : public QWidget {
    Q_OBJECT
public:
    explicit V1TextInput(V1TextInputOptions options = {}, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    /// Runs the validator and shows its message; true when valid.
    bool validate();
    QString errorText() const;

    QLineEdit* lineEdit() const { return _line; }
    QPlainTextEdit* textEdit() const { return _multi; }
    QWidget* editor() const;

signals:
    void textChanged(const QString& text);

private:
    void enforceMaxLength();

    V1TextInputOptions _options;
    QLineEdit* _line = nullptr;
    QPlainTextEdit* _multi = nullptr;
    QLabel* _error = nullptr;
    QString _lastMultiText;
};

/// The style sheet of kit text fields: filled 0xFF3A3A3A, light text, a
/// yellow ring while focused.
QString v1FieldStyleSheet(bool multiline);

}  // namespace vyk
