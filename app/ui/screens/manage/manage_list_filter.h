#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QKeyEvent;
class QAbstractItemView;
class QWidget;

namespace vyk {

class V1TextInput;

/// The filter field over a manage list: text typed on the list goes into
/// it, Down moves from it to the list, and Escape clears it before it lets
/// the screen go back.
class ManageListFilter : public QObject {
    Q_OBJECT
public:
    ManageListFilter(QAbstractItemView* list, const QString& hint, std::function<void(const QString&)> onChanged,
                     QWidget* parent);

    V1TextInput* field() const { return _field; }
    QString text() const;
    /// A key seen on the list or the field: true when the filter took it.
    bool takeKey(QKeyEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractItemView* _list;
    V1TextInput* _field;
};

}  // namespace vyk
