#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <optional>

#include "domain/observable.h"

class QLabel;

namespace vyk {

class ProviderContainer;

/// The lock for an action key, or none: a lock only while a counter
/// permission set governs actions and lacks the key (none when allowed or
/// when role permissions are off). The icon's element key is
/// "counter-lock-" + key.
std::optional<QPixmap> counterLockIcon(ProviderContainer& container, const QString& lockKey, int size,
                                       const QColor& color = QColor(0xE0, 0xE0, 0xE0));

/// "counter-lock-" + key: the object name of the lock icons.
QString counterLockElementKey(const QString& lockKey);

/// A child control with a 12 px lock over its top-left corner, 2 px in,
/// while the key is missing. The lock takes no taps: they reach the child.
class CounterLockBadge : public QWidget {
    Q_OBJECT
public:
    CounterLockBadge(ProviderContainer& container, QString lockKey, QWidget* child, QColor color = Qt::white,
                     QWidget* parent = nullptr);
    QWidget* child() const { return _child; }
    bool showsLock() const;
    /// Looks at the permissions again (the badge follows them by itself).
    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ProviderContainer& _container;
    QString _key;
    QWidget* _child;
    QColor _color;
    QLabel* _icon;
    Subscription _permissions;
};

/// A 14 px lock and a 4 px gap while the key is missing; nothing, taking no
/// room, otherwise. It stands beside an invoice-discount cell.
class CounterLockMark : public QWidget {
    Q_OBJECT
public:
    CounterLockMark(ProviderContainer& container, QString lockKey, QColor color = QColor(0xE0, 0xE0, 0xE0),
                    QWidget* parent = nullptr);
    void refresh();

private:
    ProviderContainer& _container;
    QString _key;
    QColor _color;
    QLabel* _icon;
    Subscription _permissions;
};

}  // namespace vyk
