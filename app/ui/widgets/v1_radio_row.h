#pragma once

#include <QList>
#include <QVariant>
#include <functional>
#include "ui/widgets/kit_abstract_button.h"

namespace vyk {

/// A row of radio options. Choosing an option calls the handler, also when
/// it is already the current one.
class V1RadioRow : public QWidget {
    Q_OBJECT
public:
    struct Option {
        QVariant value;
        QString label;
    };

    V1RadioRow(const QVariant& current, const QList<Option>& options, std::function<void(const QVariant&)> onChanged,
               QWidget* parent = nullptr);

    void setCurrent(const QVariant& current);
    const QVariant& current() const { return _current; }
    QList<QAbstractButton*> optionButtons() const { return _buttons; }

private:
    QVariant _current;
    QList<QAbstractButton*> _buttons;
};

}  // namespace vyk
