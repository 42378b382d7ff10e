/*
 * Builds the widgets the settings pages are put together from: cards, rows with a control, a field
 * grid, the section rail, group headers and the save bar. The row and the grid have no QLayout;
 * heightForWidth() tells the parent how tall they want to be and place() positions the children by
 * the same arithmetic, so a change to one has to be made in the other. When a child asks for other
 * room, they call updateGeometry() for the parent and then place() for themselves. The rail keeps
 * the entries and the state of the fade, and its delegate reads both back while measuring and
 * painting.
 */
#include "ui/screens/settings/settings_kit.h"

#include "ui/widgets/chrome_button.h"
#include "ui/widgets/kit_icons.h"

#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

#include "ui/pos_theme.h"
#include "ui/screens/settings/settings_glyphs.h"
#include "ui/widgets/kit_focus_ring.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/pos_palette.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_switch.h"

namespace vyk {

namespace {

constexpr int kSettingsCardPadding = 18;
const char* const kSettingsGrey = "#9A9A9A";

/// A wrapped label that remembers its height per width: the page's layouts
/// ask the same few widths again and again, and QLabel shapes its text anew
/// for every answer.
class SettingsKitLabel : public QLabel {
public:
    using QLabel::QLabel;

    int heightForWidth(int width) const override {
        // The stored heights hold for one combination of text, font and wrapping; a change in one
        // of them empties the table before it is looked up.
        if (_measuredText != text() || _measuredFont != font() || _measuredWrap != wordWrap()) {
            _heights.clear();
            _measuredText = text();
            _measuredFont = font();
            _measuredWrap = wordWrap();
        }
        if (const auto known = _heights.constFind(width); known != _heights.constEnd()) return *known;
        const int height = QLabel::heightForWidth(width);
        // Dragging a window edge asks for ever new widths, so the table is emptied once it holds
        // eight, before the ninth goes in.
        if (_heights.size() >= 8) _heights.clear();
        _heights.insert(width, height);
        return height;
    }

private:
    mutable QString _measuredText;
    mutable QFont _measuredFont;
    mutable bool _measuredWrap = false;
    mutable QHash<int, int> _heights;
};

QLabel* settingsKitText(const QString& text, qreal size, QFont::Weight weight, const QString& color,
                        QWidget* parent) {
    auto* label = new SettingsKitLabel(text, parent);
    label->setFont(kitFont(size, weight));
    label->setWordWrap(true);
    // A palette, not a style sheet of its own: every sheet set on a widget
    // is parsed and polished again, and the page has dozens of these.
    QPalette palette = label->palette();
    // WindowText is the role QLabel paints its text with.
    palette.setColor(QPalette::WindowText, QColor(color));
    label->setPalette(palette);
    return label;
}

/// One line cut with an ellipsis when short of room; text() keeps it whole.
class SettingsElidingLabel : public QLabel {
public:
    using QLabel::QLabel;
    // Without wrapping, QLabel's minimum width is that of its whole text. A width of 0 lets the
    // layout squeeze the label, and paintEvent() then cuts the text.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    // Replaces QLabel's own painting, so the colour has to come from the palette and the label's
    // alignment setting has no effect.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft,
                         fontMetrics().elidedText(text(), Qt::ElideRight, width()));
    }
};

QFrame* settingsDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: #3D3D3D;"));
    return line;
}

/// A field's height at `width`: by its height-for-width when it has one.
int settingsFieldHeight(const QWidget* field, int width) {
    // The widget's maximum wins over its hint: a hint of 60 on a field fixed at 40 gives 40, and a
    // hint of 30 with a minimum of 36 gives 36. A widget without a size hint reports -1, which
    // becomes its minimum height.
    const int hinted = field->hasHeightForWidth() ? field->heightForWidth(width) : field->sizeHint().height();
    return std::clamp(std::max(hinted, field->minimumHeight()), 0, field->maximumHeight());
}

// ---- the rail's painting ----

constexpr int kRailEntryPadding = 10;
constexpr int kRailSideMargin = 8;
constexpr int kRailIconSize = 18;
constexpr int kRailIconGap = 12;
constexpr int kRailHeaderGap = 6;
constexpr int kRailDividerSpace = 9;  // 4 above, the line, 4 below
constexpr int kRailGroupHeader = Qt::UserRole + 1;

QFont railLabelFont(bool selected) {
    return kitFont(13, selected ? QFont::DemiBold : QFont::Normal);
}

QFont railHeaderFont() {
    return kitFont(11, QFont::DemiBold);
}

// Measures and paints the rail's rows. It keeps no state of its own beyond the pointer to the
// rail, which is also its QObject parent and owner.
class SettingsNavDelegate : public QStyledItemDelegate {
public:
    explicit SettingsNavDelegate(SettingsNavRail* rail) : QStyledItemDelegate(rail), _rail(rail) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        const int row = index.row();
        const int textWidth = labelWidth();
        // Measured in the selected row's heavier font whatever the selection, so that a row keeps
        // its height when it is chosen. With a line spacing of 17, one line gives max(18, 17) + 20
        // = 38 and two lines give 34 + 20 = 54, before the group header is added.
        const int lines = std::max<qsizetype>(
            1, kitTwoLines(_rail->entry(row).label, railLabelFont(true), textWidth).size());
        const int lineHeight = QFontMetrics(railLabelFont(true)).lineSpacing();
        int height = std::max(kRailIconSize, lines * lineHeight) + 2 * kRailEntryPadding;
        height += headerHeight(row);
        return {SettingsNavRail::kWidth, height};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int row = index.row();
        const SettingsNavItem& item = _rail->entry(row);
        const bool selected = row == _rail->currentRow();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        QRect box = option.rect.adjusted(kRailSideMargin, 0, -kRailSideMargin, 0);
        if (_rail->hasGroupHeader(row)) {
            int top = box.top();
            if (_rail->hasDividerAbove(row)) {
                // QColor ignores the alpha byte of a plain RGB number, so the six digits give an
                // opaque colour.
                painter->fillRect(QRect(box.left(), top + 4, box.width(), 1), QColor(0x3D3D3D));
                top += kRailDividerSpace;
            }
            painter->setFont(railHeaderFont());
            painter->setPen(QColor(kSettingsGrey));
            const int headerLine = QFontMetrics(railHeaderFont()).height();
            painter->drawText(QRect(box.left() + 6, top + 2, box.width() - 12, headerLine), Qt::AlignLeft | Qt::AlignVCenter,
                              QFontMetrics(railHeaderFont()).elidedText(*item.groupHeader, Qt::ElideRight, box.width() - 12));
            // From here on the box is the entry without its header. headerHeight() is also what
            // sizeHint() added, so the rest is exactly the height measured for the entry.
            box.setTop(option.rect.top() + headerHeight(row));
        }
        // Asked for unselected rows too, because the row that was just left still shows a fading
        // highlight.
        const qreal highlight = _rail->highlightOpacity(row);
        if (highlight > 0) {
            QColor fill(Qt::white);
            fill.setAlphaF(highlight);
            painter->setPen(Qt::NoPen);
            painter->setBrush(fill);
            painter->drawRoundedRect(QRectF(box).adjusted(0, 1, 0, -1), 8, 8);
        }
        if (selected && _rail->hasFocus()) drawFocusRing(*painter, QRectF(box).adjusted(0, 1, 0, -1), 8);
        const QColor tone = selected ? item.accent : QColor(kSettingsGrey);
        const QRectF icon(box.left() + 10, box.center().y() - kRailIconSize / 2.0 + 0.5, kRailIconSize, kRailIconSize);
        // An entry without a glyph keeps the empty space, so the labels stay in one column.
        if (item.glyph) item.glyph(*painter, icon, tone);
        const QFont font = railLabelFont(selected);
        const QStringList lines = kitTwoLines(item.label, font, labelWidth());
        const int lineHeight = QFontMetrics(font).lineSpacing();
        // The lines are centred as one block: two lines of 17 start 17 above the middle, a single
        // one starts 8 above it.
        const int textTop = box.center().y() - static_cast<int>(lines.size()) * lineHeight / 2;
        painter->setFont(font);
        painter->setPen(selected ? QColor(Qt::white) : QColor(kSettingsGrey));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            painter->drawText(QRect(static_cast<int>(icon.right()) + kRailIconGap, textTop + static_cast<int>(i) * lineHeight,
                                    labelWidth(), lineHeight),
                              Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
        }
        painter->restore();
    }

private:
    static int labelWidth() {
        // 66 less than the rail's width: 16 for the side margins, 10 before the icon, 18 for the
        // icon, 12 after it and 10 at the right. The offsets in paint() must add up to the same,
        // or the text would wrap at another width than it is drawn in.
        return SettingsNavRail::kWidth - 2 * kRailSideMargin - 10 - kRailIconSize - kRailIconGap - 10;
    }
    int headerHeight(int row) const {
        if (!_rail->hasGroupHeader(row)) return 0;
        // With a header font 14 high this is 14 + 2 + 6 = 22 for the first row and 31 for a later
        // one, whose divider takes 9 more. The 2 is the offset at which paint() starts the header
        // text.
        return (_rail->hasDividerAbove(row) ? kRailDividerSpace : 0) + QFontMetrics(railHeaderFont()).height() + 2 +
               kRailHeaderGap;
    }

    SettingsNavRail* _rail;
};

}  // namespace

QLabel* settingsIconTile(const QString& mark, const QColor& accent, int size, QWidget* parent) {
    auto* tile = new QLabel(mark, parent);
    tile->setFixedSize(size, size);
    tile->setAlignment(Qt::AlignCenter);
    tile->setFont(kitFont(size * 0.45, QFont::Bold));
    // The radius is a whole-number division: a tile of 30 gets corners of 7. accent.name() gives
    // the colour without its alpha.
    tile->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: %2px;")
                            .arg(accent.name())
                            .arg(size / 4));
    return tile;
}

// ---- SettingsSectionCard ----

SettingsSectionCard::SettingsSectionCard(FeatureGlyph glyph, const QColor& accent, const QString& title,
                                         const QString& subtitle, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("SettingsSectionCard"));
    // The selector names the object, so the border and background stay on the card and do not
    // spread to the widgets inside; the object name set above has to match it.
    setStyleSheet(QStringLiteral("#SettingsSectionCard { background: #232323; border: 1px solid #3D3D3D; "
                                 "border-radius: 12px; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kSettingsCardPadding, kSettingsCardPadding, kSettingsCardPadding, kSettingsCardPadding);
    column->setSpacing(12);
    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    _tile = new FeatureIcon(std::move(glyph), accent, kTileSize, this);
    _tile->setObjectName(QStringLiteral("settingsSectionTile"));
    // A lone title is centred on the tile; with a subtitle below, the tile stays at the top beside
    // the title.
    head->addWidget(_tile, 0, subtitle.isEmpty() ? Qt::AlignVCenter : Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* titleLabel = settingsKitText(title, 15, QFont::DemiBold, QStringLiteral("#EDEDED"), this);
    titleLabel->setObjectName(QStringLiteral("settingsSectionTitle"));
    texts->addWidget(titleLabel);
    if (!subtitle.isEmpty()) {
        _subtitle = settingsKitText(subtitle, 12, QFont::Normal, QString::fromLatin1(kSettingsGrey), this);
        _subtitle->setObjectName(QStringLiteral("settingsSectionSubtitle"));
        texts->addWidget(_subtitle);
    }
    head->addLayout(texts, 1);
    column->addLayout(head);
    column->addWidget(settingsDivider(this));
    // Left empty here: the card's contents go into this column, below the divider.
    _body = new QVBoxLayout;
    _body->setSpacing(kChildGap);
    column->addLayout(_body);
}

// ---- SettingsControlRow ----

SettingsControlRow::SettingsControlRow(const QString& label, const QString& subtitle, QWidget* control,
                                       std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), _control(control), _onTap(std::move(onTap)) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Without this flag a parent layout would not ask for heightForWidth(), since the row has no
    // layout that could answer in its place.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    _texts = new QWidget(this);
    auto* texts = new QVBoxLayout(_texts);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    _label = settingsKitText(label, 14, QFont::Normal, QStringLiteral("#EDEDED"), _texts);
    // The marks over Vietnamese capitals ("Ẩn", "Bật") rise above the line.
    _label->setContentsMargins(0, 3, 0, 0);
    texts->addWidget(_label);
    if (!subtitle.isEmpty()) {
        _subtitle = settingsKitText(subtitle, 12, QFont::Normal, QString::fromLatin1(kSettingsGrey), _texts);
        _subtitle->setContentsMargins(0, 3, 0, 0);
        texts->addWidget(_subtitle);
    }
    // Taps on the texts reach the row.
    _texts->setAttribute(Qt::WA_TransparentForMouseEvents, !_onTap ? false : true);
    // The control sits in a scroll area so that one wider than the row can be scrolled sideways
    // instead of being cut off. As the area does not resize its widget, place() has to give the
    // control its size.
    _strip = new QScrollArea(this);
    _strip->setObjectName(QStringLiteral("settingsControlStrip"));
    _strip->setFrameShape(QFrame::NoFrame);
    _strip->setWidgetResizable(false);
    _strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _strip->setFocusPolicy(Qt::NoFocus);
    _strip->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    _strip->viewport()->setAutoFillBackground(false);
    control->setParent(nullptr);
    _strip->setWidget(control);
    // setWidget() switches the background filling on, so it can be switched off only after that
    // call. setWidget() also makes the strip the control's owner.
    control->setAutoFillBackground(false);
    control->installEventFilter(this);
    // A control that changes its size asks its parent, the strip's viewport.
    _strip->viewport()->installEventFilter(this);
    if (_onTap) setCursor(Qt::PointingHandCursor);
}

bool SettingsControlRow::event(QEvent* event) {
    // The texts (a new subtitle) asked for room: the row has no layout of
    // its own to pass the request on.
    if (event->type() == QEvent::LayoutRequest) {
        // updateGeometry() makes the parent ask for the height again, but a resize follows only if
        // the row's size really changes. place() is therefore called as well, to rearrange the
        // children within the present size.
        updateGeometry();
        place();
    }
    return QWidget::event(event);
}

bool SettingsControlRow::eventFilter(QObject* watched, QEvent* event) {
    // The events are only watched: the base class's answer is returned, so the control and the
    // viewport still receive them.
    const bool fromControl = watched == _control || watched == _strip->viewport();
    if (fromControl && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::ShowToParent ||
                        event->type() == QEvent::HideToParent || event->type() == QEvent::Polish)) {
        updateGeometry();
        place();
    }
    return QWidget::eventFilter(watched, event);
}

// The control's wanted size within its own limits. The maximum width is applied after the minimum:
// a hint of 200 on a control fixed at 160 becomes 160. QWIDGETSIZE_MAX is Qt's mark for no
// maximum.
QSize SettingsControlRow::controlSize() const {
    QSize size = _control->sizeHint().expandedTo(_control->minimumSizeHint());
    if (_control->minimumWidth() > 0) size.setWidth(std::max(size.width(), _control->minimumWidth()));
    if (_control->maximumWidth() < QWIDGETSIZE_MAX) size.setWidth(std::min(size.width(), _control->maximumWidth()));
    if (_control->minimumHeight() > 0) size.setHeight(std::max(size.height(), _control->minimumHeight()));
    return size;
}

int SettingsControlRow::textsHeight(int width) const {
    int height = _label->heightForWidth(width);
    // Repeats by hand what the texts' layout does; the 2 is its spacing. isHidden() is asked
    // because isVisible() is also false while the page itself is not shown yet, and the subtitle
    // would then be left out of the height.
    if (_subtitle && !_subtitle->isHidden()) height += 2 + _subtitle->heightForWidth(width);
    return height;
}

int SettingsControlRow::stripHeight(int width) const {
    const QSize control = controlSize();
    const bool overflows = control.width() > width;
    // A control that is too wide needs a scroll bar, which gets its own height below so that it
    // takes nothing from the control.
    return control.height() + (overflows ? _strip->horizontalScrollBar()->sizeHint().height() : 0);
}

int SettingsControlRow::heightForWidth(int width) const {
    const QSize control = controlSize();
    // Side by side, the taller part decides: texts of 45 beside a control of 36 make a row of 45.
    // Below kOneLineWidth the control goes under the texts and the heights add up, with kStackGap
    // between them. The lower bound of 1 keeps the text width positive when the control takes up
    // all the room.
    if (width >= kOneLineWidth) {
        const int textWidth = std::max(1, width - kControlGap - control.width());
        return std::max(textsHeight(textWidth), control.height());
    }
    return textsHeight(std::max(1, width)) + kStackGap + stripHeight(width);
}

QSize SettingsControlRow::sizeHint() const {
    const int width = kOneLineWidth;
    return {width, heightForWidth(width)};
}

QSize SettingsControlRow::minimumSizeHint() const {
    // No minimum, so that a wide control cannot stop the page from getting narrower; stacking and
    // the strip's scroll bar deal with the lack of room.
    return {0, 0};
}

void SettingsControlRow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Polished, the control may want other room than before.
    updateGeometry();
    place();
}

void SettingsControlRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void SettingsControlRow::place() {
    const int width = this->width();
    const QSize control = controlSize();
    _control->resize(control);
    _stacked = width < kOneLineWidth;
    if (!_stacked) {
        const int textWidth = std::max(1, width - kControlGap - control.width());
        const int texts = textsHeight(textWidth);
        const int height = std::max(texts, control.height());
        // Both parts are centred on the taller one: texts of 20 beside a control of 36 start at 8,
        // the control at 0. The height is the computed one, not the widget's, so surplus height
        // stays below.
        _texts->setGeometry(0, (height - texts) / 2, textWidth, texts);
        _strip->setGeometry(width - control.width(), (height - control.height()) / 2, control.width(), control.height());
    } else {
        const int texts = textsHeight(std::max(1, width));
        _texts->setGeometry(0, 0, width, texts);
        _strip->setGeometry(0, texts + kStackGap, width, stripHeight(width));
    }
}

void SettingsControlRow::mousePressEvent(QMouseEvent* event) {
    // The press has to be accepted for the release to arrive here; an ignored press goes on to the
    // parent, and the release with it. Rows without a tap handler leave it to the base class.
    _pressed = _onTap && event->button() == Qt::LeftButton;
    if (_pressed) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void SettingsControlRow::mouseReleaseEvent(QMouseEvent* event) {
    // A tap needs the press and the release within the row, so pulling the pointer out before
    // letting go cancels it.
    const bool tapped = _pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    _pressed = false;
    if (tapped) {
        event->accept();
        _onTap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// A row whose texts work like the switch. A tap does not move the switch: it passes the opposite
// of the value shown to onChange, and the caller has to set the switch afterwards. Clicks on the
// switch itself go to the switch and not through this callback. The QPointer turns null if the
// switch is destroyed before the row, and the tap then does nothing.
SettingsControlRow* settingsSwitchRow(const QString& label, const QString& subtitle, V1Switch* control,
                                      std::function<void(bool)> onChange, QWidget* parent) {
    QPointer<V1Switch> shown(control);
    return new SettingsControlRow(label, subtitle, control,
                                  [shown, onChange = std::move(onChange)] {
                                      if (shown && onChange) onChange(!shown->value());
                                  },
                                  parent);
}

// ---- SettingsFieldGrid ----

SettingsFieldGrid::SettingsFieldGrid(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("settingsFieldGrid"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void SettingsFieldGrid::addField(QWidget* field) {
    // The grid becomes the owner. setParent() also hides the widget, so a field added while the
    // grid is already showing needs a show() of its own. Its position comes with the next place().
    field->setParent(this);
    _fields.append({field, false});
    updateGeometry();
}

void SettingsFieldGrid::addSpan(QWidget* field) {
    field->setParent(this);
    _fields.append({field, true});
    updateGeometry();
}

QList<QRect> SettingsFieldGrid::placements(int width) const {
    width = std::max(1, width);
    // Rounding down ensures that two halves and the gap never exceed the width.
    const int half = width >= kTwoColumnWidth ? (width - kGap) / 2 : width;
    QList<QRect> rects;
    int x = 0;
    int y = 0;
    int lineHeight = 0;
    qsizetype lineStart = 0;
    const auto closeLine = [&] {
        for (qsizetype i = lineStart; i < rects.size(); ++i) rects[i].setHeight(lineHeight);
        y += lineHeight + kGap;
        x = 0;
        lineHeight = 0;
        lineStart = rects.size();
    };
    for (const Field& field : _fields) {
        const int fieldWidth = field.span ? width : half;
        // The test for x > 0 keeps a field that opens a line from closing an empty one. In a
        // single column x is past the width after each field, so every further field starts a new
        // line.
        if (x > 0 && x + fieldWidth > width) closeLine();
        QWidget* w = field.widget;
        const int height = settingsFieldHeight(w, fieldWidth);
        rects.append(QRect(x, y, fieldWidth, height));
        lineHeight = std::max(lineHeight, height);
        x += fieldWidth + kGap;
    }
    // The last line is still open after the loop. It gets its common height here, but no gap below
    // it.
    for (qsizetype i = lineStart; i < rects.size(); ++i) rects[i].setHeight(lineHeight);
    return rects;
}

int SettingsFieldGrid::heightForWidth(int width) const {
    const QList<QRect> rects = placements(width);
    int bottom = 0;
    // QRect::bottom() is top + height - 1, hence the 1. A grid without fields has height 0.
    for (const QRect& rect : rects) bottom = std::max(bottom, rect.bottom() + 1);
    return bottom;
}

QSize SettingsFieldGrid::sizeHint() const {
    return {kTwoColumnWidth, heightForWidth(kTwoColumnWidth)};
}

QSize SettingsFieldGrid::minimumSizeHint() const {
    return {0, 0};
}

bool SettingsFieldGrid::event(QEvent* event) {
    // Having no layout, the grid itself receives this event when a field changes its size hint.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        place();
    }
    return QWidget::event(event);
}

void SettingsFieldGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void SettingsFieldGrid::place() {
    const QList<QRect> rects = placements(width());
    // The rectangles match _fields index by index.
    for (qsizetype i = 0; i < rects.size(); ++i) {
        QRect rect = rects[i];
        QWidget* w = _fields[i].widget;
        // Each field at its own height, at the top of its line.
        rect.setHeight(settingsFieldHeight(w, rect.width()));
        w->setGeometry(rect);
    }
}

QWidget* settingsLabelledField(const QString& label, QWidget* field, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // The label wraps, so the box's height depends on its width; settingsFieldHeight() therefore
    // takes it from heightForWidth() when the box stands in a grid.
    layout->addWidget(settingsKitText(label, 13, QFont::Normal, QStringLiteral("#BDBDBD"), box));
    field->setParent(box);
    layout->addWidget(field);
    return box;
}

// ---- SettingsNavRail ----

SettingsNavRail::SettingsNavRail(const QList<SettingsNavItem>& items, std::function<void(int)> onSelect,
                                 QWidget* parent)
    : QListWidget(parent), _items(items), _onSelect(std::move(onSelect)) {
    setObjectName(QStringLiteral("settingsRail"));
    setFixedWidth(kWidth);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Rows differ in height, through group headers and labels of more than one line, so the view
    // must ask the delegate for each.
    setUniformItemSizes(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setMouseTracking(true);
    setStyleSheet(QStringLiteral("QListWidget { background: black; border: none; outline: none; padding-top: 12px; }"));
    setItemDelegate(new SettingsNavDelegate(this));
    for (const SettingsNavItem& item : _items) {
        // Rows are added in the order of _items, so a row number is also the index into that list.
        // Sorting, inserting or removing rows without changing _items would make the delegate
        // paint the wrong entries.
        auto* row = new QListWidgetItem(item.label, this);
        if (item.groupHeader) row->setData(kRailGroupHeader, *item.groupHeader);
    }
    _fade = new QVariantAnimation(this);
    _fade->setStartValue(0.0);
    _fade->setEndValue(1.0);
    _fade->setDuration(kFadeMs);
    connect(_fade, &QVariantAnimation::valueChanged, this, [this] { viewport()->update(); });
    connect(this, &QListWidget::currentRowChanged, this, [this](int) {
        // start() does nothing on a running animation, so it is stopped first to begin again at 0
        // when the row changes in the middle of a fade.
        _fade->stop();
        _fade->start();
    });
    // Comes in the same change of row as the signal above and before the next paint, so the row
    // being left is known when the fade is drawn. -1 matches no row.
    connect(this, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem*, QListWidgetItem* previous) { _fadingOut = previous ? row(previous) : -1; });
    // Tied to the click, not to the change of row: the arrow keys or a setCurrentRow() move the
    // highlight without calling _onSelect, and a click on the current row calls it again.
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (_onSelect) _onSelect(row(item));
    });
}

qreal SettingsNavRail::highlightOpacity(int row) const {
    // A finished fade counts as 1: the current row has 0.10 and the one left has 0. A quarter of
    // the way through they have 0.025 and 0.075.
    const qreal t = _fade->state() == QAbstractAnimation::Running ? _fade->currentValue().toReal() : 1.0;
    if (row == currentRow()) return 0.10 * t;
    if (row == _fadingOut) return 0.10 * (1.0 - t);
    return 0.0;
}

bool SettingsNavRail::hasGroupHeader(int row) const {
    return row >= 0 && row < _items.size() && _items[row].groupHeader.has_value();
}

bool SettingsNavRail::hasDividerAbove(int row) const {
    // The first row may have a header but gets no line, as nothing stands above it to be divided
    // off.
    return hasGroupHeader(row) && row > 0;
}

void SettingsNavRail::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        // Opens the row the arrow keys have reached; the base class handles the arrows themselves.
        // Without a current row the key is used up with no effect.
        if (_onSelect && currentRow() >= 0) _onSelect(currentRow());
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

// ---- the group header ----

QWidget* settingsGroupHeader(const QString& title, const QString& note, QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 8, 0, 4);
    layout->setSpacing(6);
    layout->addWidget(settingsDivider(box));
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(new FeatureIcon(settingsAdvancedGlyph(), QColor(0xF59E0B), 22, box));
    // The stretch gives the title the rest of the line, so it wraps only at the full width.
    head->addWidget(settingsKitText(title, 13, QFont::DemiBold, QStringLiteral("#EDEDED"), box), 1);
    layout->addLayout(head);
    layout->addWidget(settingsKitText(note, 12, QFont::Normal, QString::fromLatin1(kSettingsGrey), box));
    return box;
}

// ---- SettingsActionBar ----

SettingsActionBar::SettingsActionBar(const QString& saveLabel, const QString& unsavedText, std::function<void()> onSave,
                                     QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("SettingsActionBar"));
    setStyleSheet(QStringLiteral("#SettingsActionBar { background: #1C1C1C; border-top: 1px solid #3D3D3D; }"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 10, 24, 10);
    row->setSpacing(8);
    _dot = new QWidget(this);
    _dot->setObjectName(QStringLiteral("settingsUnsavedDot"));
    _dot->setFixedSize(8, 8);
    _dot->setStyleSheet(QStringLiteral("background: #F9D134; border-radius: 4px;"));
    // The bar starts without the unsaved mark; setDirty() shows and hides the dot and the text
    // together.
    _dot->setVisible(false);
    row->addWidget(_dot, 0, Qt::AlignVCenter);
    _unsaved = new SettingsElidingLabel(unsavedText, this);
    _unsaved->setObjectName(QStringLiteral("settingsUnsaved"));
    _unsaved->setFont(kitFont(12.5));
    QPalette palette = _unsaved->palette();
    palette.setColor(QPalette::WindowText, QColor(0xF9D134));
    _unsaved->setPalette(palette);
    _unsaved->setVisible(false);
    row->addWidget(_unsaved);
    // Pushes the save button to the right. When the bar gets narrow, the unsaved text gives way
    // with an ellipsis, because its minimum width is 0.
    row->addStretch(1);
    // The icon is made for the pixel ratio the bar reports at construction.
    _save = new ChromeButton(saveLabel, kitIcon(kSaveIconAsset, QSize(18, 18), devicePixelRatioF()),
                             std::move(onSave), QMargins(16, 0, 16, 0), /*primary=*/false, this);
    _save->setObjectName(QStringLiteral("settingsSave"));
    row->addWidget(_save);
}

// Changes the mark alone; the save button stays as it is in either state.
void SettingsActionBar::setDirty(bool dirty) {
    _dot->setVisible(dirty);
    _unsaved->setVisible(dirty);
}

}  // namespace vyk
