/*
 * Shows a picture in a square preview, with one button to choose a file and one to clear it. The
 * picture and the busy flag live in ImagePickFieldState, whose changed signal runs
 * ImagePickField::render() to repaint the preview and enable or disable the buttons. A click on
 * the pick button gives the state a host, made of a file chooser and the preview size, and pick()
 * runs as a coroutine. The field may go while that waits, so the callbacks hold it through a
 * QPointer.
 */
#include "ui/screens/manage/image_pick_field.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QCoro/QCoroSignal>

#include "core/error_handling.h"
#include "domain/kept_closure.h"
#include "l10n/app_localizations.h"
#include "ui/widgets/kit_icons.h"
#include "ui/widgets/product_image_cache.h"
#include "ui/widgets/v1_button.h"

namespace vyk {
namespace {

/// The preview box: dark fill, thin grey border, the picture covering it, or
/// a turning arc while the pick runs.
class ImagePickPreview : public QWidget {
public:
    ImagePickPreview(const ImagePickFieldState& state, QString placeholder, QWidget* parent)
        : QWidget(parent), _state(state), _placeholder(std::move(placeholder)) {
        setFixedSize(ImagePickField::kPreviewSide, ImagePickField::kPreviewSide);
        _spin.setInterval(40);
        connect(&_spin, &QTimer::timeout, this, [this] {
            // A step of 12 degrees every 40 ms makes a full turn in 30 ticks, or 1.2 seconds; the
            // remainder keeps the angle below 360.
            _angle = (_angle + 12) % 360;
            update();
        });
    }
    void render() {
        // Started only when idle, because start() on a running timer begins its interval again and
        // would hold up the next step.
        if (_state.busy() && !_spin.isActive()) _spin.start();
        if (!_state.busy()) _spin.stop();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Moved in by half a pixel so that the 1 px border falls on whole pixels instead of being
        // smeared over two.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.fillRect(rect(), QColor(0x26, 0x28, 0x2d));
        if (_state.busy()) {
            QPen pen(QColor(0xe0, 0xe0, 0xe0), 4);
            pen.setCapStyle(Qt::RoundCap);
            painter.setPen(pen);
            const QRectF ring(width() / 2.0 - 20, height() / 2.0 - 20, 40, 40);
            // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the negative
            // start makes the arc turn clockwise. At an angle of 12 it starts at -192 and spans
            // 4320, three quarters of the ring.
            painter.drawArc(ring, -_angle * 16, 270 * 16);
        } else if (!_state.preview().isNull()) {
            // A picture just picked comes with its preview made on the worker.
            painter.drawImage(QRectF(rect()), _state.preview());
        } else {
            QPixmap picture;
            if (const auto bytes = _state.bytes()) {
                // The picked bytes are at most 400 px on a side: decoded here per paint is cheap,
                // and the cache keys them by their text.
                picture = ProductImageCache::instance().inlinePixmap(*_state.base64(), size() * devicePixelRatioF(), true);
            }
            // Reached with a null picture when there are no bytes or they gave no pixmap; the
            // placeholder icon is tried next, and the drawn sign comes last.
            if (picture.isNull()) picture = kitIcon(_placeholder, size(), devicePixelRatioF());
            if (!picture.isNull()) {
                QPainterPath clip;
                clip.addRect(box);
                painter.setClipPath(clip);
                // Scales the picture to cover the box and centres it. In a box of 100 by 100, a
                // 400 by 200 picture becomes 200 by 100 and starts at x = -50, so the clip cuts 50
                // off each side.
                const QSizeF shown = picture.deviceIndependentSize().scaled(size(), Qt::KeepAspectRatioByExpanding);
                painter.drawPixmap(QRectF(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown),
                                   picture, QRectF(picture.rect()));
                // The border is centred on the edge of the clip, so its outer half would be cut
                // off if clipping stayed on.
                painter.setClipping(false);
            } else {
                drawPlaceholderGlyph(painter);
            }
        }
        painter.setPen(QPen(QColor(0x8a, 0x8d, 0x93), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box);
    }

private:
    /// A plain picture sign when the placeholder asset is not there.
    void drawPlaceholderGlyph(QPainter& painter) {
        painter.setPen(QPen(QColor(0x8a, 0x8d, 0x93), 3));
        // Spans 30 to 70 percent of the width and 32 to 68 percent of the height, which centres
        // the sign at whatever size the box has.
        const QRectF frame(width() * 0.3, height() * 0.32, width() * 0.4, height() * 0.36);
        painter.drawRoundedRect(frame, 6, 6);
        painter.drawEllipse(QPointF(frame.left() + frame.width() * 0.3, frame.top() + frame.height() * 0.3), 7, 7);
        QPainterPath hill;
        hill.moveTo(frame.left() + 6, frame.bottom() - 6);
        hill.lineTo(frame.center().x(), frame.top() + frame.height() * 0.45);
        hill.lineTo(frame.right() - 6, frame.bottom() - 6);
        painter.drawPath(hill);
    }

    // Read afresh at each paint, never copied; the field that creates this widget owns the state.
    const ImagePickFieldState& _state;
    QString _placeholder;
    QTimer _spin;
    int _angle = 0;
};

}  // namespace

// The state is made in the initialiser list because the preview built in the body binds a
// reference to it.
ImagePickField::ImagePickField(std::optional<QString> initial, ImagePickFieldState::ChangeHandler onChanged,
                               QString placeholderAsset, QWidget* parent)
    : QWidget(parent), _state(new ImagePickFieldState(std::move(initial), std::move(onChanged), this)) {
    setObjectName(QStringLiteral("imagePickField"));
    const AppLocalizations& l = appL10n();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* preview = new ImagePickPreview(*_state, std::move(placeholderAsset), this);
    preview->setObjectName(QStringLiteral("imagePickPreview"));
    _preview = preview;
    column->addWidget(_preview, 0, Qt::AlignLeft);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    QPointer<ImagePickField> self(this);
    _pick = new V1Button(l.pick(QStringLiteral("Chọn ảnh"), QStringLiteral("Select Image"), QStringLiteral("Choisir Image")),
                         [self] {
                             if (!self) return;
                             // A coroutine lambda reads its captures from the closure object, not
                             // from its own frame, so the closure has to live until the coroutine
                             // ends. The preview size is given in device pixels: 100 wide at a
                             // ratio of 1.5 asks for 150.
                             ImagePickHost host{
                                 .chooseFile = keepClosureAlive([self]() -> QCoro::Task<std::optional<QString>> {
                                     if (!self) co_return std::nullopt;
                                     // A chooser set on the field takes the place of the file
                                     // dialog.
                                     if (self->_chooser) co_return co_await self->_chooser();
                                     co_return co_await choosePictureFile(self);
                                 }),
                                 .previewPixels = self->_preview->size() * self->devicePixelRatioF()};
                             // The state is a child of the field and is deleted with it, so the
                             // coroutine checks this pointer before it calls pick().
                             QPointer<ImagePickFieldState> state(self->_state);
                             runGuarded([state, host]() -> QCoro::Task<void> {
                                 if (state) co_await state->pick(host);
                             });
                         });
    _pick->setObjectName(QStringLiteral("imagePickSelect"));
    _clear = new V1Button(l.pick(QStringLiteral("Xóa ảnh"), QStringLiteral("Clear Image"), QStringLiteral("Supprimer Image")),
                          [self] {
                              if (self) self->_state->clear();
                          });
    _clear->setObjectName(QStringLiteral("imagePickClear"));
    row->addWidget(_pick);
    row->addWidget(_clear);
    row->addStretch(1);
    column->addLayout(row);
    connect(_state, &ImagePickFieldState::changed, this, &ImagePickField::render);
    // The signal has not fired for the initial picture, so the buttons and preview are brought in
    // line once by hand.
    render();
}

void ImagePickField::render() {
    // The constructor stored an ImagePickPreview here; the cast is needed to reach its own
    // render().
    static_cast<ImagePickPreview*>(_preview)->render();
    _pick->setEnabled(_state->canPick());
    _clear->setEnabled(_state->canClear());
}

QCoro::Task<std::optional<QString>> ImagePickField::choosePictureFile(QWidget* parent) {
    const AppLocalizations& l = appL10n();
    // Owned by the window rather than the field, so the dialog stays open if only the field goes.
    // If the window takes it along, the QPointer turns null and nothing is returned.
    QPointer<QFileDialog> dialog = new QFileDialog(parent ? parent->window() : nullptr);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(l.pick(QStringLiteral("Ảnh"), QStringLiteral("Images"), QStringLiteral("Images")) +
                          QStringLiteral(" (*.jpg *.jpeg *.png *.webp *.gif)"));
    // Unlike exec(), open() returns at once without a nested event loop; the coroutine then waits
    // for the finished signal.
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog) co_return std::nullopt;
    const QStringList files = result == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
    // Deleted later, not here, because the coroutine may be resumed from within the dialog's own
    // signal; the files were copied out before.
    dialog->deleteLater();
    if (files.isEmpty()) co_return std::nullopt;
    co_return files.first();
}

}  // namespace vyk
