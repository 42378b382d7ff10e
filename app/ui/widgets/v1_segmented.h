#pragma once

#include <QList>
#include <QVariant>
#include <functional>

#include <QWidget>

class QAbstractButton;

namespace vyk {

/// A segmented choice: joined segments, the current one filled. Choosing a
/// segment (click, Enter or Space) calls the handler, also when it is the
/// current one; Left and Right move the focus along the segments. A current
/// value that is no segment's shows none filled.
class V1Segmented : public QWidget {
    Q_OBJECT
public:
    struct Option {
        QVariant value;
        QString label;
    };

    V1Segmented(const QVariant& current, const QList<Option>& options, std::function<void(const QVariant&)> onChanged,
                QWidget* parent = nullptr);

    void setCurrent(const QVariant& current);
    const QVariant& current() const { return _current; }
    QList<QAbstractButton*> optionButtons() const { return _buttons; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QVariant _current;
    QList<QAbstractButton*> _buttons;
};

}  // namespace vyk
