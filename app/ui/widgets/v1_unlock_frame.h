#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QLabel;

namespace vyk {

/// The body of the kit's unlock dialogs: a line of text, the given rows, a
/// red error line that keeps its place (an invisible placeholder while there
/// is no error) and a right-aligned button row with an optional leading
/// control. The title and the optional close button belong to the V1Dialog
/// around it.
class V1UnlockFrame : public QWidget {
    Q_OBJECT
public:
    V1UnlockFrame(const QString& text, QList<QWidget*> rows, QString errorPlaceholder, QList<QWidget*> buttons,
                  QWidget* leading = nullptr, QWidget* parent = nullptr);

    /// Shows `error` in red; an empty text hides it and keeps the line's height.
    void setError(const QString& error);
    QString error() const { return _error; }

private:
    QLabel* _errorLine;
    QString _placeholder;
    QString _error;
};

}  // namespace vyk
