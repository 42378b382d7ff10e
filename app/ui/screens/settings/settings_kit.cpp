#include "ui/screens/settings/settings_kit.h"

#include "ui/widgets/chrome_button.h"
#include "ui/widgets/kit_icons.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/pos_theme.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/pos_palette.h"
#include "ui/widgets/v1_button.h"

namespace vyk {

namespace {

constexpr int kSettingsCardPadding = 18;

/// A wrapped label that remembers its height per width: the page's layouts
/// ask the same few widths again and again, and QLabel shapes its text anew
/// for every answer.
class SettingsKitLabel : public QLabel {
public:
    using QLabel::QLabel;

    int heightForWidth(int width) const override {
        if (_measuredText != text() || _measuredFont != font() || _measuredWrap != wordWrap()) {
            _heights.clear();
            _measuredText = text();
            _measuredFont = font();
            _measuredWrap = wordWrap();
        }
        if (const auto known = _heights.constFind(width); known != _heights.constEnd()) return *known;
        const int height = QLabel::heightForWidth(width);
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
    palette.setColor(QPalette::WindowText, QColor(color));
    label->setPalette(palette);
    return label;
}

}  // namespace

QLabel* settingsIconTile(const QString& mark, const QColor& accent, int size, QWidget* parent) {
    auto* tile = new QLabel(mark, parent);
    tile->setFixedSize(size, size);
    tile->setAlignment(Qt::AlignCenter);
    tile->setFont(kitFont(size * 0.45, QFont::Bold));
    tile->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: %2px;")
                            .arg(accent.name())
                            .arg(size / 4));
    return tile;
}

SettingsSectionCard::SettingsSectionCard(const QString& mark, const QColor& accent, const QString& title,
                                         const QString& subtitle, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("SettingsSectionCard"));
    setStyleSheet(QStringLiteral("#SettingsSectionCard { background: #232323; border: 1px solid #3D3D3D; "
                                 "border-radius: 12px; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kSettingsCardPadding, kSettingsCardPadding, kSettingsCardPadding, kSettingsCardPadding);
    column->setSpacing(12);
    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(settingsIconTile(mark, accent, 36, this), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(settingsKitText(title, 16, QFont::DemiBold, QStringLiteral("#EDEDED"), this));
    if (!subtitle.isEmpty()) texts->addWidget(settingsKitText(subtitle, 13, QFont::Normal, QStringLiteral("#9A9A9A"), this));
    head->addLayout(texts, 1);
    column->addLayout(head);
    _body = new QVBoxLayout;
    _body->setSpacing(10);
    column->addLayout(_body);
}

QWidget* settingsControlRow(const QString& label, const QString& subtitle, QWidget* control, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(settingsKitText(label, 14, QFont::Normal, QStringLiteral("#EDEDED"), row));
    if (!subtitle.isEmpty()) texts->addWidget(settingsKitText(subtitle, 12, QFont::Normal, QStringLiteral("#9A9A9A"), row));
    layout->addLayout(texts, 1);
    control->setParent(row);
    layout->addWidget(control, 0, Qt::AlignVCenter);
    return row;
}

QWidget* settingsLabelledField(const QString& label, QWidget* field, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(settingsKitText(label, 13, QFont::Normal, QStringLiteral("#BDBDBD"), box));
    field->setParent(box);
    layout->addWidget(field);
    return box;
}

QWidget* settingsGroupHeader(const QString& title, const QString& note, QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 8, 0, 4);
    layout->setSpacing(6);
    auto* line = new QFrame(box);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: #3D3D3D;"));
    layout->addWidget(line);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(settingsIconTile(QStringLiteral("!"), QColor(0x6B7280), 18, box));
    head->addWidget(settingsKitText(title, 13, QFont::DemiBold, QStringLiteral("#EDEDED"), box), 1);
    layout->addLayout(head);
    layout->addWidget(settingsKitText(note, 12, QFont::Normal, QStringLiteral("#9A9A9A"), box));
    return box;
}

SettingsActionBar::SettingsActionBar(const QString& saveLabel, const QString& unsavedText, std::function<void()> onSave,
                                     QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("SettingsActionBar"));
    setStyleSheet(QStringLiteral("#SettingsActionBar { background: #1C1C1C; border-top: 1px solid #3D3D3D; }"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 10, 24, 10);
    row->setSpacing(16);
    _unsaved = settingsKitText(unsavedText, 14, QFont::Normal, QStringLiteral("#F9D134"), this);
    _unsaved->setObjectName(QStringLiteral("settingsUnsaved"));
    _unsaved->setWordWrap(false);
    _unsaved->setVisible(false);
    row->addWidget(_unsaved);
    row->addStretch(1);
    _save = new ChromeButton(saveLabel, kitIcon(kSaveIconAsset, QSize(18, 18), devicePixelRatioF()),
                             std::move(onSave), QMargins(16, 0, 16, 0), /*primary=*/false, this);
    _save->setObjectName(QStringLiteral("settingsSave"));
    row->addWidget(_save);
}

void SettingsActionBar::setDirty(bool dirty) {
    _unsaved->setVisible(dirty);
}

}  // namespace vyk
