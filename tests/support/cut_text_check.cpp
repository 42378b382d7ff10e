#include "support/cut_text_check.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabBar>
#include <QTextEdit>
#include <QTextItem>

#include "ui/widgets/kit_tile_grid.h"
#include "ui/widgets/painted_text_probe.h"
#include "ui/widgets/v1_button.h"

namespace vyk::test {

namespace {

constexpr QChar kEllipsis(0x2026);
// Glyph edges land on fractions of a pixel; a pixel of slack on each side
// keeps anti-aliasing out of the verdict.
constexpr qreal kSlack = 1.0;

struct Drawn {
    QPointer<QWidget> widget;
    QString text;
    QRectF box;   // window coordinates
    QRectF clip;  // the painter's clip in window coordinates, or null
    QFont font;
};

struct Elision {
    QPointer<QWidget> widget;
    QString whole;
    QString shown;
};

// Everything the engine and the probe hear while the window draws itself.
struct Recording : public PaintedTextProbe {
    QPointer<QWidget> painting;
    std::vector<Drawn> drawn;
    std::vector<Elision> elisions;

    void elided(const QPainter&, const QRectF&, const QString& whole, const QString& shown) override {
        elisions.push_back({painting, whole, shown});
    }
};

// Follows which widget is drawing: the window sends each widget its paint
// event before the widget draws.
class PaintFollower : public QObject {
public:
    explicit PaintFollower(Recording& recording) : _recording(recording) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            _recording.painting = static_cast<QWidget*>(watched);
        return false;
    }

private:
    Recording& _recording;
};

// A paint engine that draws nothing and writes down each run of text with
// the box its glyphs take and the clip it was drawn under.
class TextRecordingEngine : public QPaintEngine {
public:
    explicit TextRecordingEngine(Recording& recording)
        : QPaintEngine(QPaintEngine::AllFeatures), _recording(recording) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawRects(const QRectF*, int) override {}
    void drawRects(const QRect*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawEllipse(const QRect&) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawPoints(const QPoint*, int) override {}
    Type type() const override { return QPaintEngine::User; }

    void drawTextItem(const QPointF& at, const QTextItem& item) override {
        const QString text = item.text();
        QPainter* p = painter();
        if (text.trimmed().isEmpty() || !p) return;
        const QTransform toDevice = p->deviceTransform();
        // Turned text (a corner ribbon) has no edge to be cut against.
        if (toDevice.type() > QTransform::TxScale) return;
        const QFontMetricsF metrics(item.font());
        const QRectF glyphs = metrics.tightBoundingRect(text);
        const QRectF box(at.x(), at.y() + glyphs.top(), item.width(), glyphs.height());
        QRectF clip;
        if (p->hasClipping()) clip = toDevice.mapRect(p->clipBoundingRect());
        _recording.drawn.push_back({_recording.painting, text, toDevice.mapRect(box), clip, item.font()});
    }

private:
    Recording& _recording;
};

class TextRecordingDevice : public QPaintDevice {
public:
    TextRecordingDevice(QSize size, Recording& recording) : _size(size), _engine(recording) {}
    ~TextRecordingDevice() override = default;
    QPaintEngine* paintEngine() const override { return &_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth: return _size.width();
        case PdmHeight: return _size.height();
        case PdmWidthMM: return _size.width() * 254 / 960;
        case PdmHeightMM: return _size.height() * 254 / 960;
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize _size;
    mutable TextRecordingEngine _engine;
};

bool boxInside(const QRectF& box, const QRectF& area) {
    return area.adjusted(-kSlack, -kSlack, kSlack, kSlack).contains(box);
}

template <typename T>
T* ancestorOf(QWidget* widget, QWidget* window) {
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* found = qobject_cast<T*>(w)) return found;
        if (w == window) break;
    }
    return nullptr;
}

bool inEditor(QWidget* widget, QWidget* window) {
    return ancestorOf<QLineEdit>(widget, window) || ancestorOf<QAbstractSpinBox>(widget, window) ||
           ancestorOf<QTextEdit>(widget, window) || ancestorOf<QPlainTextEdit>(widget, window);
}

QRectF rectInWindow(QWidget* widget, QWidget* window, const QRect& local) {
    return QRectF(local.translated(widget->mapTo(window, QPoint(0, 0))));
}

// The view whose viewport `widget` is, if it is one.
QAbstractItemView* viewOfViewport(QWidget* widget) {
    auto* view = qobject_cast<QAbstractItemView*>(widget ? widget->parentWidget() : nullptr);
    return view && view->viewport() == widget ? view : nullptr;
}

// The kit tile grid whose viewport `widget` is, if it is one.
KitTileGrid* gridOfViewport(QWidget* widget) {
    auto* grid = qobject_cast<KitTileGrid*>(widget ? widget->parentWidget() : nullptr);
    return grid && grid->viewport() == widget ? grid : nullptr;
}

// The tile of a kit grid a run of text was drawn in, in window coordinates;
// `index` is -1 when it lies between tiles.
QRectF tileOf(KitTileGrid* grid, QWidget* window, const QRectF& box, int* index) {
    QWidget* viewport = grid->viewport();
    *index = grid->indexAt(viewport->mapFrom(window, box.center().toPoint()));
    if (*index < 0) return {};
    return rectInWindow(viewport, window, grid->tileRect(*index));
}

// The cell of an item view a run of text was drawn in, in window coordinates.
QRectF cellOf(QAbstractItemView* view, QWidget* window, const QRectF& box, QModelIndex* index) {
    QWidget* viewport = view->viewport();
    const QPoint centre = viewport->mapFrom(window, box.center().toPoint());
    if (auto* header = qobject_cast<QHeaderView*>(view)) {
        const bool across = header->orientation() == Qt::Horizontal;
        const int logical = header->logicalIndexAt(centre);
        if (logical < 0) return {};
        const int start = header->sectionViewportPosition(logical);
        const int size = header->sectionSize(logical);
        const QRect section = across ? QRect(start, 0, size, viewport->height()) : QRect(0, start, viewport->width(), size);
        if (header->model())
            *index = across ? header->model()->index(0, logical) : header->model()->index(logical, 0);
        return rectInWindow(viewport, window, section);
    }
    *index = view->indexAt(centre);
    if (!index->isValid()) return {};
    return rectInWindow(viewport, window, view->visualRect(*index));
}

// The whole text a widget meant to show where it drew `shown`, when the
// widget says.
QString wholeTextOf(QWidget* widget, QWidget* window, const QRectF& box, const QString& shown) {
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
    if (auto* combo = qobject_cast<QComboBox*>(widget)) return combo->currentText();
    if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
        const int tab = tabs->tabAt(tabs->mapFrom(window, box.center().toPoint()));
        return tab >= 0 ? tabs->tabText(tab) : shown;
    }
    if (auto* view = viewOfViewport(widget)) {
        QModelIndex index;
        cellOf(view, window, box, &index);
        if (auto* header = qobject_cast<QHeaderView*>(view); header && header->model()) {
            const int logical = header->logicalIndexAt(header->viewport()->mapFrom(window, box.center().toPoint()));
            return header->model()->headerData(logical, header->orientation()).toString();
        }
        if (index.isValid()) return index.data(Qt::DisplayRole).toString();
    }
    if (auto* grid = gridOfViewport(widget)) {
        int index = -1;
        tileOf(grid, window, box, &index);
        if (const QString text = grid->tileText(index); !text.isEmpty()) return text;
    }
    return shown;
}

// Tooltips that could show the whole of a cut text: the widget's and its
// ancestors', and the list row's.
QStringList tooltipsAt(QWidget* widget, QWidget* window, const QRectF& box) {
    QStringList tips;
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (!w->toolTip().isEmpty()) tips << w->toolTip();
        if (auto* view = viewOfViewport(w)) {
            QModelIndex index;
            cellOf(view, window, box, &index);
            if (index.isValid()) tips << index.data(Qt::ToolTipRole).toString();
        }
        if (auto* grid = gridOfViewport(w)) {
            int index = -1;
            tileOf(grid, window, box, &index);
            if (const QString tip = grid->tileToolTip(index); !tip.isEmpty()) tips << tip;
        }
        if (w == window) break;
    }
    return tips;
}

// Whether any ancestor between `widget` and the window scrolls its content:
// text cut at a scroll area's edge is scrolled out of view, not cut.
bool scrolledAt(QWidget* widget, QWidget* window, const QRectF& box) {
    for (QWidget* w = widget; w && w != window; w = w->parentWidget()) {
        QWidget* parent = w->parentWidget();
        if (!parent || (parent != window && !window->isAncestorOf(parent))) break;
        auto* area = qobject_cast<QAbstractScrollArea*>(parent->parentWidget());
        const bool viewport = area && area->viewport() == parent;
        const QRectF parentBox = rectInWindow(parent, window, parent->rect());
        if ((viewport || qobject_cast<QAbstractScrollArea*>(parent)) && !boxInside(box, parentBox)) return true;
    }
    return false;
}

QString widgetName(QWidget* widget) {
    if (!widget) return QStringLiteral("?");
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty()) name += QLatin1Char('#') + widget->objectName();
    if (QWidget* parent = widget->parentWidget(); parent && widget->objectName().isEmpty() &&
                                                 qobject_cast<QAbstractScrollArea*>(parent->parentWidget()))
        name = QString::fromLatin1(parent->parentWidget()->metaObject()->className()) + QStringLiteral("::viewport");
    return name;
}

QRectF visibleRectOf(QWidget* widget, QWidget* window) {
    return rectInWindow(widget, window, widget->rect());
}

}  // namespace

QString CutText::describe() const {
    QString line = QStringLiteral("%1 \"%2\" (%3)").arg(widget, text, why);
    if (!whole.isEmpty() && whole != text) line += QStringLiteral(" of \"%1\"").arg(whole);
    return line + QStringLiteral(" at %1,%2 %3x%4").arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height());
}

QStringList paintedTexts(const TextCheck& check) {
    QStringList texts;
    for (const PaintedRun& run : check.painted) texts << run.text;
    return texts;
}

TextCheck checkCutText(QWidget* window) {
    Recording recording;
    TextCheck result;
    if (!window) return result;
    PaintFollower follower(recording);
    PaintedTextProbe* before = PaintedTextProbe::installed();
    PaintedTextProbe::install(&recording);
    qApp->installEventFilter(&follower);
    {
        TextRecordingDevice device(window->size(), recording);
        window->render(&device, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    qApp->removeEventFilter(&follower);
    PaintedTextProbe::install(before);

    for (const Drawn& run : recording.drawn) {
        QWidget* widget = run.widget;
        // Text a widget of another window drew (a popup, a picture drawn
        // during the paint) is not this window's.
        if (!widget || (widget != window && !window->isAncestorOf(widget))) continue;
        result.painted.push_back({run.text, run.box.toAlignedRect(), run.font});
        if (inEditor(widget, window)) continue;
        const auto cut = [&](const QString& why, const QString& whole = QString()) {
            const QRect place = rectInWindow(widget, window, widget->rect()).toRect();
            const QString where = QStringLiteral("%1, its widget at %2,%3 %4x%5")
                                      .arg(why)
                                      .arg(place.x())
                                      .arg(place.y())
                                      .arg(place.width())
                                      .arg(place.height());
            result.cut.push_back({run.text, whole, widgetName(widget), run.box.toAlignedRect(), where});
        };

        // Cut at an edge: its widget's, the clip it was drawn under, its cell's.
        QRectF area = visibleRectOf(widget, window);
        if (!run.clip.isNull()) area = area.intersected(run.clip);
        const QRectF shownPart = run.box.intersected(area);
        if (shownPart.isEmpty()) continue;  // not on screen at all
        if (!boxInside(run.box, area)) {
            // A scroll area's viewport shows part of what it scrolls; only
            // a clip the painter set itself cuts there.
            auto* scroller = qobject_cast<QAbstractScrollArea*>(widget->parentWidget());
            const bool scrolls = scroller && scroller->viewport() == widget;
            if (!scrolls || (!run.clip.isNull() && !boxInside(run.box, run.clip))) {
                cut(QStringLiteral("drawn past the edge of its widget"));
                continue;
            }
        }
        bool pastAnAncestor = false;
        for (QWidget* w = widget; w != window;) {
            w = w->parentWidget();
            if (!boxInside(run.box, visibleRectOf(w, window))) {
                if (!scrolledAt(widget, window, run.box)) {
                    cut(QStringLiteral("drawn past the edge of %1").arg(widgetName(w)));
                    pastAnAncestor = true;
                }
                break;
            }
        }
        if (pastAnAncestor) continue;
        if (auto* view = viewOfViewport(widget)) {
            QModelIndex index;
            const QRectF cell = cellOf(view, window, run.box, &index);
            if (!cell.isNull() && !boxInside(run.box, cell)) {
                cut(QStringLiteral("drawn past the edge of its cell"));
                continue;
            }
        }
        if (auto* grid = gridOfViewport(widget)) {
            int index = -1;
            const QRectF tile = tileOf(grid, window, run.box, &index);
            if (!tile.isNull() && !boxInside(run.box, tile)) {
                cut(QStringLiteral("drawn past the edge of its tile"));
                continue;
            }
        }

        // Cut with an ellipsis: allowed where a tooltip gives the whole text.
        if (!run.text.contains(kEllipsis)) continue;
        // Rows of one list may cut different texts to the same run ("Bia Sài …"
        // for two names): the run is whole where its row's tooltip gives any of them.
        QString whole;
        QStringList candidates;
        for (const Elision& elision : recording.elisions) {
            if (elision.widget == widget && elision.shown.contains(run.text) && !candidates.contains(elision.whole))
                candidates << elision.whole;
        }
        if (!candidates.isEmpty()) whole = candidates.front();
        if (whole.isEmpty()) {
            // The widget's own text is the whole of this run only when the
            // run starts it (a row may draw several texts in one cell).
            const QString said = wholeTextOf(widget, window, run.box, run.text);
            const QString start = run.text.left(run.text.indexOf(kEllipsis)).trimmed();
            if (!said.contains(run.text) && !start.isEmpty() && said.startsWith(start)) whole = said;
        }
        if (whole.isEmpty() || whole == run.text) continue;
        if (candidates.isEmpty()) candidates << whole;
        // A kit button's label is the application's own word for what it
        // does: cut, the cashier reads it wrong whatever its tooltip says.
        if (qobject_cast<V1Button*>(widget)) {
            cut(QStringLiteral("a button's label cut with an ellipsis"), whole);
            continue;
        }
        bool tooltipHasIt = false;
        for (const QString& tip : tooltipsAt(widget, window, run.box)) {
            for (const QString& candidate : candidates)
                tooltipHasIt = tooltipHasIt || tip.contains(candidate) || tip.contains(candidate.toHtmlEscaped());
        }
        if (!tooltipHasIt) cut(QStringLiteral("cut with an ellipsis and no tooltip gives the whole"), whole);
    }
    return result;
}

}  // namespace vyk::test
