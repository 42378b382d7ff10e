#pragma once

#include <QObject>

class QLineEdit;

namespace vyk {

/// Selects a field's whole text whenever it gains the focus, by a click
/// too: the press that gave the focus would otherwise put the caret where
/// it landed, and the next digit would join the old quantity instead of
/// replacing it.
class SelectAllOnFocus : public QObject {
public:
    explicit SelectAllOnFocus(QLineEdit* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* _field;
    bool _clickedIn = false;
};

}  // namespace vyk
