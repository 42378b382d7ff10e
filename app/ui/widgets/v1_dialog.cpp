#include "ui/widgets/v1_dialog.h"

#include <QBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include "l10n/app_localizations.h"
#include "ui/widgets/kit_label.h"
#include "ui/widgets/kit_scroll_frame.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/pos_palette.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_dialog_route.h"

namespace vyk {

namespace {
constexpr int kBorder = 3;
constexpr int kActionGap = 20;
constexpr int kProseWidth = 348;

// The 2 px rule under the header.
class Rule : public QWidget {
public:
    explicit Rule(int height) {
        setFixedHeight(height);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor::fromRgba(0xFF7F7F7F)); }
};

// Scroll areas in the dialog let the panel show through, and their vertical
// bars (lists and text fields too) take the kit's look.
void dressDialogScrolling(QWidget* root) {
    for (QScrollArea* area : root->findChildren<QScrollArea*>()) {
        area->viewport()->setAutoFillBackground(false);
        if (QWidget* content = area->widget()) content->setAutoFillBackground(false);
    }
    for (QScrollBar* bar : root->findChildren<QScrollBar*>()) {
        if (bar->orientation() == Qt::Vertical && bar->styleSheet().isEmpty()) bar->setStyleSheet(v1DialogScrollBarSheet());
    }
}

// The body's place: as tall as the body wants, and scrolling when the window
// is too short, so the header and the actions always stay in view. A Tab
// stop only while it scrolls a body that has none of its own.
class BodyScroll : public KitScrollFrame {
public:
    explicit BodyScroll(QWidget* body) {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidget(body);
    }
    QSize sizeHint() const override { return widget()->sizeHint(); }
    // The dialog asks with the width it will really have, so wrapped text
    // is measured at that width.
    bool hasHeightForWidth() const override { return widget()->hasHeightForWidth(); }
    int heightForWidth(int width) const override { return widget()->heightForWidth(width); }
    QSize minimumSizeHint() const override { return QSize(widget()->minimumSizeHint().width(), 40); }
};
}  // namespace

const QString& v1DialogScrollBarSheet() {
    // Set on each bar alone: a style sheet on the body would restyle every
    // widget of the content, which costs a long form most of its opening time.
    static const QString sheet = QStringLiteral(
        "QScrollBar:vertical { background: #1A1A1A; width: 10px; margin: 0; }"
        "QScrollBar::handle:vertical { background: #555555; border-radius: 4px; min-height: 30px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }");
    return sheet;
}

V1Dialog::V1Dialog(V1DialogRoute& route, V1DialogOptions options, QWidget* parent)
    : QWidget(parent), _options(std::move(options)) {
    setObjectName(QStringLiteral("v1Dialog"));
    setAccessibleName(_options.title);
    // The panel fills its whole rectangle: what lies under it is not painted.
    setAttribute(Qt::WA_OpaquePaintEvent, _options.panelColor.alpha() == 255);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kBorder, kBorder, kBorder, kBorder);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    header->setFixedHeight(_options.headerHeight);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 0, 10, 0);
    headerRow->setSpacing(8);
    if (_options.leading) {
        auto* box = new QWidget(header);
        box->setFixedWidth(25);
        auto* boxLayout = new QHBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        boxLayout->addWidget(_options.leading);
        headerRow->addWidget(box);
    }
    auto* title = new KitElidedLabel(_options.title, kitFont(16, QFont::Medium), Qt::white, header);
    title->setObjectName(QStringLiteral("v1DialogTitle"));
    title->setMinimumPixelSize(13);
    headerRow->addWidget(title, 1);
    if (_options.showCloseButton) {
        QPointer<V1DialogRoute> routePtr(&route);
        auto onClose = _options.onClose;
        headerRow->addWidget(new V1CloseButton([routePtr, onClose] {
            if (onClose)
                onClose();
            else if (routePtr)
                routePtr->requestClose();
        }));
    }
    column->addWidget(header);
    column->addWidget(new Rule(2));

    auto* bodyBox = new QWidget;
    auto* bodyLayout = new QVBoxLayout(bodyBox);
    bodyLayout->setContentsMargins(_options.bodyInsets);
    if (_options.body) bodyLayout->addWidget(_options.body);
    column->addWidget(new BodyScroll(bodyBox), 1);

    if (!_options.actions.isEmpty()) {
        auto* actions = new QWidget(this);
        actions->setObjectName(QStringLiteral("v1DialogActions"));
        auto* row = new QHBoxLayout(actions);
        row->setContentsMargins(12, 12, 12, 14);
        row->setSpacing(kActionGap);
        row->addStretch(1);
        for (QWidget* action : _options.actions) row->addWidget(action);
        row->addStretch(1);
        column->addWidget(actions);
    }
    dressDialogScrolling(this);
}

QSize V1Dialog::sizeHint() const {
    const QSize natural = layout()->sizeHint();
    return QSize(_options.intrinsicWidth ? natural.width() : _options.width, natural.height());
}

int V1Dialog::heightForWidth(int width) const {
    return layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : layout()->sizeHint().height();
}

void V1Dialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), _options.panelColor);
    painter.setPen(QPen(QColor::fromRgba(0xFF7F7F7F), kBorder));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(rect()).adjusted(kBorder / 2.0, kBorder / 2.0, -kBorder / 2.0, -kBorder / 2.0));
}

V1Dialog* makeV1AlertDialog(V1DialogRoute& route, V1AlertOptions options) {
    QWidget* content = options.content;
    if (!content && !options.plainText.isEmpty()) content = kitProse(options.plainText, 14, kProseWidth);
    return new V1Dialog(route, V1DialogOptions{.title = options.title,
                                               .panelColor = QColor::fromRgba(kit_colors::kPanel),
                                               .body = content,
                                               .width = 0,
                                               .actions = options.actions,
                                               .showCloseButton = options.showCloseButton,
                                               .onClose = options.onClose,
                                               .bodyInsets = QMargins(20, 16, 20, 16),
                                               .headerHeight = 45,
                                               .intrinsicWidth = true});
}

V1Dialog* makeV1ConfirmDialog(V1DialogRoute& route, V1ConfirmOptions options) {
    constexpr int kWidth = 380;
    // Side by side each action gets at most half the row; a label longer
    // than that puts the two actions one above the other, each as wide as
    // the row, so no label is cut.
    const int row = kWidth - 2 * kBorder - 24;
    const int half = (row - kActionGap) / 2;
    auto* yes = new V1Button(
        options.yesLabel.isEmpty() ? pickText(QStringLiteral("Đồng ý"), QStringLiteral("OK"), QStringLiteral("OK"))
                                   : options.yesLabel,
        options.onYes,
        V1ButtonStyle{.gradient = options.danger ? std::optional(pos_palette::kDeleteGradient()) : std::nullopt});
    yes->setObjectName(QStringLiteral("v1ConfirmYes"));
    auto* no = new V1Button(options.noLabel.isEmpty()
                                ? pickText(QStringLiteral("Hủy"), QStringLiteral("Cancel"), QStringLiteral("Annuler"))
                                : options.noLabel,
                            options.onNo);
    no->setObjectName(QStringLiteral("v1ConfirmNo"));
    QList<QWidget*> actions{yes, no};
    if (yes->sizeHint().width() > half || no->sizeHint().width() > half) {
        auto* stack = new QWidget;
        stack->setObjectName(QStringLiteral("v1ConfirmStack"));
        stack->setFixedWidth(row);
        auto* column = new QVBoxLayout(stack);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        column->addWidget(yes);
        column->addWidget(no);
        actions = {stack};
    } else {
        yes->setMaximumWidth(half);
        no->setMaximumWidth(half);
    }
    // A question starts on the answer that changes nothing: Enter and Escape
    // both leave things as they were, a stray Enter deletes nothing, and Tab
    // reaches the other answer.
    no->setProperty("v1Autofocus", true);
    return new V1Dialog(route, V1DialogOptions{.title = options.title,
                                               .panelColor = QColor::fromRgba(kit_colors::kPanel),
                                               .body = options.body,
                                               .width = kWidth,
                                               .actions = actions,
                                               .showCloseButton = false,
                                               .bodyInsets = QMargins(20, 16, 20, 8),
                                               .headerHeight = 40});
}

}  // namespace vyk
