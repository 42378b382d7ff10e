/*
 * Shows the upload queue as a list with a sync button and reports the result of a manual run.
 * PendingUploadsState holds the data and drives the page: listChanged runs showList(), which
 * brings up either a single message or the rows with header and footer, and runningChanged
 * switches the button. A press travels the other way, through syncNow() to the state, whose answer
 * ends up in a snack bar. The row delegate draws from the model's roles and keeps no state.
 */
#include "ui/screens/status/local_pending_screen.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "application/status/pending_uploads_model.h"
#include "application/status/pending_uploads_state.h"
#include "application/status/pending_uploads_texts.h"
#include "l10n/app_localizations.h"
#include "ui/pos_theme.h"
#include "ui/widgets/kit_label.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/pos_snack_bar.h"
#include "ui/widgets/v1_button.h"

namespace vyk {
namespace {

// The two text lines need all of it: 8 px above, 24 for the title, 22 for the subtitle and 8 below
// make 62.
constexpr int kPendingRowHeight = 62;
const QColor kPendingFailedRed(0xE5, 0x39, 0x35);
const QColor kPendingGrey(0x9E, 0x9E, 0x9E);

/// One pending row: kind icon, code, the state line, and a clock or error mark.
class PendingUploadRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return QSize(option.rect.width(), kPendingRowHeight);
    }

    // Pen and brush carry over from one part to the next, so reordering the parts changes the
    // look: the clock's ring stays hollow only because the icon code left the brush empty.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRect r = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillRect(r, selected ? QColor(0x33, 0x33, 0x33) : QColor(0x1C, 0x1C, 0x1C));
        painter->setPen(QColor(0x33, 0x33, 0x33));
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        const bool failed = index.data(PendingUploadsModel::FailedRole).toBool();
        const QColor mark = failed ? kPendingFailedRed : kPendingGrey;

        // Leading: a bag for orders, a receipt for every other kind.
        const QRectF icon(r.left() + 16, r.center().y() - 12, 20, 24);
        painter->setPen(QPen(mark, 2));
        painter->setBrush(Qt::NoBrush);
        if (index.data(PendingUploadsModel::OrderKindRole).toBool()) {
            painter->drawRoundedRect(icon.adjusted(0, 6, 0, 0), 3, 3);
            // Angles are in sixteenths of a degree, so this is the upper half circle. Its box is
            // centred 6 px below the icon's top, where the bag's upper edge runs, so the handle's
            // ends meet the bag.
            painter->drawArc(QRectF(icon.left() + 5, icon.top(), 10, 12), 0, 180 * 16);
        } else {
            QPainterPath receipt;
            receipt.moveTo(icon.topLeft());
            receipt.lineTo(icon.topRight());
            receipt.lineTo(icon.bottomRight());
            // Draws the jagged lower edge from right to left in quarter widths. With the 20 px
            // icon the points lie 5, 10, 15 and 20 px from the right and 4, 0, 4 and 0 px above
            // the bottom; the last is the lower left corner, and closing the path adds the left
            // side.
            for (int i = 1; i <= 4; ++i)
                receipt.lineTo(icon.right() - i * icon.width() / 4, icon.bottom() - (i % 2 ? 4 : 0));
            receipt.closeSubpath();
            painter->drawPath(receipt);
            painter->drawLine(QPointF(icon.left() + 5, icon.top() + 8), QPointF(icon.right() - 5, icon.top() + 8));
            painter->drawLine(QPointF(icon.left() + 5, icon.top() + 14), QPointF(icon.right() - 5, icon.top() + 14));
        }

        // Trailing: an error mark or a clock.
        const QRectF trail(r.right() - 40, r.center().y() - 11, 22, 22);
        if (failed) {
            painter->setBrush(kPendingFailedRed);
            painter->setPen(Qt::NoPen);
            painter->drawEllipse(trail);
            painter->setPen(QPen(Qt::white, 2.5));
            painter->drawLine(QPointF(trail.center().x(), trail.top() + 5), QPointF(trail.center().x(), trail.center().y() + 2));
            painter->drawPoint(QPointF(trail.center().x(), trail.bottom() - 5));
        } else {
            painter->setPen(QPen(kPendingGrey, 2));
            painter->drawEllipse(trail);
            painter->drawLine(trail.center(), QPointF(trail.center().x(), trail.top() + 5));
            painter->drawLine(trail.center(), QPointF(trail.right() - 6, trail.center().y()));
        }

        // Leaves 52 px for the icon and 56 for the mark. In a row 500 px wide starting at 0, the
        // icon ends at 36, the text runs from 52 to 444 and the mark begins at 499 - 40 = 459.
        const QRectF text(r.left() + 52, r.top() + 8, r.width() - 52 - 56, r.height() - 16);
        painter->setFont(kitFont(16, QFont::DemiBold));
        painter->setPen(Qt::white);
        drawElidedText(*painter, QRectF(text.left(), text.top(), text.width(), 24), Qt::AlignLeft | Qt::AlignVCenter,
                       index.data(PendingUploadsModel::TitleRole).toString());
        painter->setFont(kitFont(13));
        painter->setPen(failed ? QColor(0xEF, 0x9A, 0x9A) : QColor(0xB0, 0xB0, 0xB0));
        drawElidedText(*painter, QRectF(text.left(), text.top() + 24, text.width(), 22),
                       Qt::AlignLeft | Qt::AlignVCenter, index.data(PendingUploadsModel::SubtitleRole).toString());
        // The frame is inset by 1 px so that the 2 px pen stays inside the row and does not spill
        // onto its neighbours.
        if (option.state & QStyle::State_HasFocus) {
            painter->setPen(QPen(QColor::fromRgba(0xFFF9D134), 2));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(QRectF(r).adjusted(1, 1, -1, -1));
        }
        painter->restore();
    }
};

KitElidedLabel* pendingCentredText(QWidget* parent) {
    return new KitElidedLabel(QString(), kitFont(16), QColor(0xD0, 0xD0, 0xD0), parent, Qt::AlignCenter);
}

}  // namespace

// The state is created before the widgets and connected after them; the closing showList()
// displays what it holds by then, without waiting for a signal.
LocalPendingScreen::LocalPendingScreen(ProviderContainer& container, std::function<void()> back, QWidget* parent)
    : QWidget(parent), _back(std::move(back)) {
    setObjectName(QStringLiteral("LocalPendingScreen"));
    applyPageBackground(this);
    // Escape reaches the page from its controls; the page itself is no stop.
    setFocusPolicy(Qt::NoFocus);
    _state = std::make_unique<PendingUploadsState>(container);
    _model = new PendingUploadsModel({}, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("PendingBar"));
    bar->setAutoFillBackground(true);
    QPalette barPalette = bar->palette();
    barPalette.setColor(QPalette::Window, QColor(0x23, 0x23, 0x23));
    bar->setPalette(barPalette);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(12, 8, 12, 8);
    barLayout->setSpacing(12);
    auto* backButton = new V1Button(
        pickText(QStringLiteral("‹ Quay lại"), QStringLiteral("‹ Back"), QStringLiteral("‹ Retour")),
        [this] {
            if (_back) _back();
        },
        {}, bar);
    backButton->setObjectName(QStringLiteral("PendingBack"));
    barLayout->addWidget(backButton);
    auto* title = new KitElidedLabel(PendingUploadsTexts::title(), kitFont(20, QFont::Bold), Qt::white, bar);
    barLayout->addWidget(title, 1);
    _sync = new V1Button(PendingUploadsTexts::syncNow(), [this] { syncNow(); }, {}, bar);
    _sync->setObjectName(QStringLiteral("PendingSyncNow"));
    barLayout->addWidget(_sync);
    layout->addWidget(bar);

    _body = new QStackedWidget(this);
    _message = pendingCentredText(_body);
    // Page 0 of the stack, for the loading, error and empty texts; the rows page added later is 1.
    // showList() selects by these numbers.
    _body->addWidget(_message);
    auto* rows = new QWidget(_body);
    auto* rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(16, 12, 16, 12);
    rowsLayout->setSpacing(8);
    _header = new KitElidedLabel(QString(), kitFont(15, QFont::DemiBold), QColor(0xF9, 0xD1, 0x34), rows);
    _header->setObjectName(QStringLiteral("PendingHeader"));
    rowsLayout->addWidget(_header);
    _list = new QListView(rows);
    _list->setObjectName(QStringLiteral("PendingList"));
    _list->setModel(_model);
    _list->setItemDelegate(new PendingUploadRowDelegate(_list));
    // Relies on the delegate's fixed row height, so a long list is laid out without asking for the
    // size of each row.
    _list->setUniformItemSizes(true);
    _list->setFrameShape(QFrame::NoFrame);
    _list->setSelectionMode(QAbstractItemView::SingleSelection);
    _list->setStyleSheet(QStringLiteral("QListView { background: #1C1C1C; }"));
    rowsLayout->addWidget(_list, 1);
    _footer = new KitElidedLabel(QString(), kitFont(13), QColor(0xB0, 0xB0, 0xB0), rows, Qt::AlignCenter);
    _footer->setObjectName(QStringLiteral("PendingFooter"));
    rowsLayout->addWidget(_footer);
    _body->addWidget(rows);
    layout->addWidget(_body, 1);

    setTabOrder(backButton, _sync);
    setTabOrder(_sync, _list);
    connect(_state.get(), &PendingUploadsState::listChanged, this, [this] { showList(); });
    connect(_state.get(), &PendingUploadsState::runningChanged, this, [this](bool running) {
        // During a run the button gets an empty handler, so further presses do not reach
        // syncNow(); the end of the run puts it back.
        _sync->setOnPressed(running ? V1Button::Handler() : V1Button::Handler([this] { syncNow(); }));
        _sync->setText(running ? QStringLiteral("⟳ ") + PendingUploadsTexts::syncNow() : PendingUploadsTexts::syncNow());
    });
    showList();
}

LocalPendingScreen::~LocalPendingScreen() = default;

// The views without rows return early on page 0 and leave header, footer and model as they were;
// those are out of sight then and are rewritten before page 1 comes up again.
void LocalPendingScreen::showList() {
    switch (_state->view()) {
        case PendingUploadsState::View::loading:
            _message->setText(QStringLiteral("…"));
            _body->setCurrentIndex(0);
            return;
        case PendingUploadsState::View::error:
            _message->setText(_state->errorText());
            _body->setCurrentIndex(0);
            return;
        case PendingUploadsState::View::empty:
            _message->setText(PendingUploadsTexts::emptyList());
            _body->setCurrentIndex(0);
            return;
        case PendingUploadsState::View::rows:
            break;
    }
    const PendingSyncList& list = _state->list();
    _header->setText(PendingUploadsTexts::header(list.waitingTotal));
    // The header gets the total waiting and the footer the number listed: with 100 documents in a
    // truncated list out of 230, the header gets 230 and the footer 100. A complete list hides the
    // footer, so it takes no room.
    _footer->setText(list.truncated() ? PendingUploadsTexts::showingOldest(int(list.docs.size())) : QString());
    _footer->setVisible(list.truncated());
    _model->setList(list);
    _body->setCurrentIndex(1);
}

// Starts a coroutine and drops its task; QCoro starts it at once and lets it run on without the
// task. The page goes in as a QPointer parameter, which lives in the coroutine's frame; a capture
// would be gone once the temporary lambda is destroyed.
void LocalPendingScreen::syncNow() {
    [](QPointer<LocalPendingScreen> self) -> QCoro::Task<> {
        const QString text = co_await self->_state->syncNow();
        // The page may have been closed during the wait, so the pointer is tested before the snack
        // bar uses it. An empty text shows nothing.
        if (self && !text.isEmpty()) PosSnackBar::show(self, text);
    }(this);
}

// Without a back callback Escape goes to the base class like other keys.
void LocalPendingScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && _back) {
        _back();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace vyk
