#pragma once

#include <QColor>
#include <QFrame>
#include <QListWidget>
#include <QString>
#include <functional>
#include <optional>

#include "ui/widgets/feature_icon.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;
class QVariantAnimation;

namespace vyk {

class V1Button;
class V1Switch;

/// A square tile in an accent colour with a text mark (the reference pages).
QLabel* settingsIconTile(const QString& mark, const QColor& accent, int size, QWidget* parent);

/// One section's card: a feature-icon tile in the accent colour, the title
/// with its grey subtitle (when given), a divider, then its controls in one
/// column 14 apart.
class SettingsSectionCard : public QFrame {
    Q_OBJECT
public:
    static constexpr int kTileSize = 34;
    static constexpr int kChildGap = 14;

    SettingsSectionCard(FeatureGlyph glyph, const QColor& accent, const QString& title, const QString& subtitle,
                        QWidget* parent = nullptr);
    QVBoxLayout* body() const { return _body; }
    FeatureIcon* tile() const { return _tile; }
    QLabel* subtitleLabel() const { return _subtitle; }

private:
    QVBoxLayout* _body = nullptr;
    FeatureIcon* _tile = nullptr;
    QLabel* _subtitle = nullptr;
};

/// A label (and grey subtitle) paired with a control: on one line from 560
/// wide, the control at its own width 24 after the texts; narrower, the texts
/// on top and the control 8 below in a strip that scrolls sideways, so a wide
/// control never overflows. With a tap action the whole row is a target.
class SettingsControlRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kOneLineWidth = 560;
    static constexpr int kControlGap = 24;
    static constexpr int kStackGap = 8;

    SettingsControlRow(const QString& label, const QString& subtitle, QWidget* control,
                       std::function<void()> onTap = {}, QWidget* parent = nullptr);

    bool stacked() const { return _stacked; }
    QLabel* label() const { return _label; }
    QLabel* subtitleLabel() const { return _subtitle; }
    QWidget* control() const { return _control; }
    /// The sideways-scrolling strip the control sits in.
    QScrollArea* strip() const { return _strip; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int textsHeight(int width) const;
    QSize controlSize() const;
    int stripHeight(int width) const;
    void place();

    QWidget* _texts = nullptr;
    QLabel* _label = nullptr;
    QLabel* _subtitle = nullptr;
    QWidget* _control = nullptr;
    QScrollArea* _strip = nullptr;
    std::function<void()> _onTap;
    bool _pressed = false;
    bool _stacked = false;
};

/// A control row whose control is an on/off switch. Moving the switch gives
/// the change action the switch's new value; a tap anywhere else on the row
/// gives it the opposite of the value shown.
SettingsControlRow* settingsSwitchRow(const QString& label, const QString& subtitle, V1Switch* control,
                                      std::function<void(bool)> onChange, QWidget* parent);

/// A wrapping flow of fields 12 apart. From 512 wide (two columns of 250 and
/// the gap) an ordinary field takes half the width less the gap, so two stand
/// abreast; narrower it takes the full width. A spanning field always takes
/// the full width.
class SettingsFieldGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinColumnWidth = 250;
    static constexpr int kGap = 12;
    static constexpr int kTwoColumnWidth = 2 * kMinColumnWidth + kGap;

    explicit SettingsFieldGrid(QWidget* parent = nullptr);
    void addField(QWidget* field);
    /// A field that always takes the full width.
    void addSpan(QWidget* field);

    /// Each field's rectangle at `width`, in the order given.
    QList<QRect> placements(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    struct Field {
        QWidget* widget;
        bool span;
    };
    QList<Field> _fields;
};

/// A text field's label over the field.
QWidget* settingsLabelledField(const QString& label, QWidget* field, QWidget* parent);

/// One entry of the navigation rail; not shown by itself.
struct SettingsNavItem {
    FeatureGlyph glyph;
    QColor accent;
    QString label;
    std::optional<QString> groupHeader{};
};

/// The navigation rail: a column 236 wide on black listing the entries. The
/// selected entry shows its icon in its accent and its label in white
/// semi-bold over a faint white highlight that fades in and out over 200 ms;
/// the others are grey. A group header stands above its entry, with a divider
/// above it unless it is the first. A tap, Enter or Space selects.
class SettingsNavRail : public QListWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 236;
    static constexpr int kFadeMs = 200;

    SettingsNavRail(const QList<SettingsNavItem>& items, std::function<void(int)> onSelect,
                    QWidget* parent = nullptr);

    /// The highlight's opacity behind entry `row` (0 to 0.1).
    qreal highlightOpacity(int row) const;
    bool hasGroupHeader(int row) const;
    /// Whether a divider stands above entry `row`'s group header.
    bool hasDividerAbove(int row) const;
    const SettingsNavItem& entry(int row) const { return _items.at(row); }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QList<SettingsNavItem> _items;
    std::function<void(int)> _onSelect;
    QVariantAnimation* _fade = nullptr;
    int _fadingOut = -1;
};

/// The "Advanced settings" header above the server section.
QWidget* settingsGroupHeader(const QString& title, const QString& note, QWidget* parent);

/// The bottom bar: a yellow dot and the unsaved-changes text while dirty,
/// then the save button at the right.
class SettingsActionBar : public QFrame {
    Q_OBJECT
public:
    SettingsActionBar(const QString& saveLabel, const QString& unsavedText, std::function<void()> onSave,
                      QWidget* parent = nullptr);
    void setDirty(bool dirty);
    V1Button* saveButton() const { return _save; }
    QLabel* unsavedLabel() const { return _unsaved; }
    QWidget* unsavedDot() const { return _dot; }

private:
    QWidget* _dot = nullptr;
    QLabel* _unsaved = nullptr;
    V1Button* _save = nullptr;
};

}  // namespace vyk
