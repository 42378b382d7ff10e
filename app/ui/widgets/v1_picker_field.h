#pragma once

#include <functional>
#include "ui/widgets/kit_abstract_button.h"

namespace vyk {

/// A read-only field that opens a picker when tapped (a date, a customer);
/// grey text while it shows a placeholder, a calendar icon at the right.
class V1PickerField : public KitAbstractButton {
    Q_OBJECT
public:
    V1PickerField(const QString& text, std::function<void()> onTap, bool placeholder = false,
                  QWidget* parent = nullptr);

    void setValue(const QString& text, bool placeholder);
    bool isPlaceholder() const { return _placeholder; }
    QSize sizeHint() const override { return QSize(200, 32); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool _placeholder;
};

}  // namespace vyk
