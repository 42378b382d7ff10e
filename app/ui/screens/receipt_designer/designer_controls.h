#pragma once

#include <QString>
#include <functional>

#include "ui/widgets/kit_abstract_button.h"

namespace vyk {

/// A template of the designer's list: 40 high, its label, a tick when the
/// template is saved; yellow when selected, dark (lighter under the pointer)
/// otherwise. A tap, Enter or Space runs the tap action.
class DesignerTemplateItem : public KitAbstractButton {
    Q_OBJECT
public:
    DesignerTemplateItem(const QString& label, bool selected, bool saved, std::function<void()> onTap,
                         QWidget* parent = nullptr);
    void setState(const QString& label, bool selected, bool saved);
    bool isSelectedItem() const { return _selected; }
    bool isSaved() const { return _saved; }
    bool hovered() const { return _hovered; }
    QSize sizeHint() const override { return {210, 40}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool _selected;
    bool _saved;
    bool _hovered = false;
};

/// A 25 × 25 toggle of the toolbar: grey when on. Its content is a letter
/// drawn bold, italic or underlined, or an alignment glyph.
class DesignerToggle : public KitAbstractButton {
    Q_OBJECT
public:
    enum class Glyph { text, alignLeft, alignCenter, alignRight };
    DesignerToggle(Glyph glyph, const QString& letter, std::function<void()> onTap, QWidget* parent = nullptr);
    void setOn(bool on);
    bool isOn() const { return _on; }
    QSize sizeHint() const override { return {25, 25}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Glyph _glyph;
    bool _on = false;
};

/// A 14 × 14 box holding a cross when ticked; it repaints only when its flag changes.
class DesignerCheckMark : public QWidget {
    Q_OBJECT
public:
    explicit DesignerCheckMark(bool ticked, QWidget* parent = nullptr);
    void setTicked(bool ticked);
    bool isTicked() const { return _ticked; }
    QSize sizeHint() const override { return {14, 14}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool _ticked;
};

/// A check mark with its label ("Visible" / "Invisible"); a tap, Space or
/// Enter calls the change action with the negation. Shows only what it is given.
class DesignerStatusCheck : public KitAbstractButton {
    Q_OBJECT
public:
    DesignerStatusCheck(bool ticked, const QString& label, std::function<void(bool)> onChanged,
                        QWidget* parent = nullptr);
    void setState(bool ticked, const QString& label);
    bool isTicked() const { return _mark->isTicked(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DesignerCheckMark* _mark;
};

/// The check mark alone (item columns).
class DesignerDetailCheck : public KitAbstractButton {
    Q_OBJECT
public:
    DesignerDetailCheck(bool ticked, std::function<void(bool)> onChanged, QWidget* parent = nullptr);
    void setTicked(bool ticked) { _mark->setTicked(ticked); }
    bool isTicked() const { return _mark->isTicked(); }
    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DesignerCheckMark* _mark;
};

}  // namespace vyk
