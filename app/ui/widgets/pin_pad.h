#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

#include "ui/widgets/kit_abstract_button.h"
#include "ui/widgets/ui_skin.h"

namespace vyk {

/// One key of the PIN pad: a large touch target with its label centred in
/// figures of equal width. Dimmed keys still take presses.
class PinPadKey : public KitAbstractButton {
    Q_OBJECT
public:
    PinPadKey(const QString& label, QWidget* parent = nullptr);
    void setDimmed(bool dimmed);
    bool dimmed() const { return _dimmed; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool _dimmed = false;
};

/// The on-screen keypad of the counter lock: 1-9, then an empty place, 0 and
/// the clear key. It only reports presses; its owner keeps the PIN and
/// ignores presses while it is busy or locked.
class PinPad : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool enabled = true;
        std::function<void(const QString& digit)> onDigit{};
        std::function<void()> onClear{};
        QString clearLabel{};
        UiSkin skin = UiSkin::v1;
        /// Element keys: prefix + "-key-" + the digit, or + "-key-clear".
        QString keyPrefix{};
    };

    explicit PinPad(Options options, QWidget* parent = nullptr);

    /// Not enabled: every key is drawn at 35 % opacity; presses still arrive.
    void setPadEnabled(bool enabled);
    bool padEnabled() const { return _enabled; }
    void setClearLabel(const QString& label);
    /// The key of a digit ("0"-"9") or "clear"; null for anything else.
    PinPadKey* key(const QString& name) const;
    /// The keys row by row as laid out (the empty place is null).
    QList<QList<QWidget*>> rows() const;

    static constexpr int kKeyWidth = 76;
    static constexpr int kKeyHeight = 60;
    static constexpr int kGap = 10;

private:
    Options _options;
    bool _enabled = true;
    QList<PinPadKey*> _keys;
    PinPadKey* _clear = nullptr;
};

/// A row of small rings, the first `filled` of them filled.
class PinDots : public QWidget {
    Q_OBJECT
public:
    PinDots(int placeCount, UiSkin skin, QString keyPrefix, QWidget* parent = nullptr);

    void setFilled(int filled);
    int filled() const { return _filled; }
    int placeCount() const { return _places; }
    bool isFilled(int index) const { return index < _filled; }
    /// The element key of a ring: prefix + "-dot-" + index.
    QString dotKey(int index) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int _places;
    int _filled = 0;
    QString _prefix;
};

}  // namespace vyk
