#pragma once

#include <QObject>
#include <optional>

#include "domain/counter/counter_operator.h"

namespace vyk {

/// The person at the counter, in memory only: after a restart nobody is.
class CounterOperatorNotifier : public QObject {
    Q_OBJECT
public:
    const std::optional<CounterOperator>& state() const { return _operator; }
    void set(const CounterOperator& counterOperator);
    void clear();

signals:
    void changed();

private:
    std::optional<CounterOperator> _operator;
};

}  // namespace vyk
