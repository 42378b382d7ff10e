#pragma once

#include <functional>
#include "ui/widgets/kit_abstract_button.h"

namespace vyk {

/// An icon centred in a box that is all tap area, with a hand pointer.
class V1QuickButton : public KitAbstractButton {
    Q_OBJECT
public:
    V1QuickButton(const QString& assetPath, const QString& tooltip, std::function<void()> onTap, int width, int height,
                  int iconSize, QWidget* parent = nullptr);

    QSize sizeHint() const override { return _box; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _assetPath;
    QSize _box;
    int _iconSize;
};

/// The quick button that asks the runner for the touch keyboard.
class V1KeyboardButton : public V1QuickButton {
    Q_OBJECT
public:
    explicit V1KeyboardButton(QWidget* parent = nullptr);
};

}  // namespace vyk
