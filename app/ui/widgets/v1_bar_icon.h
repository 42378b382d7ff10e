#pragma once

#include <functional>
#include "ui/widgets/kit_abstract_button.h"

namespace vyk {

/// A 75 × 38 icon tab of a top bar; the selected one is framed in yellow.
class V1BarIcon : public KitAbstractButton {
    Q_OBJECT
public:
    V1BarIcon(const QString& assetPath, const QString& tooltip, std::function<void()> onTap, bool selected = false,
              QWidget* parent = nullptr);

    bool selected() const { return _selected; }
    void setSelected(bool selected);
    QSize sizeHint() const override { return QSize(75, 38); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _assetPath;
    bool _selected;
};

}  // namespace vyk
