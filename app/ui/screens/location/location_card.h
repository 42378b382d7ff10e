#pragma once

#include <QColor>
#include <QString>

#include "domain/catalog/location_info.h"
#include "ui/widgets/kit_abstract_button.h"

namespace vyk {

/// The kinds of store a card shows, from the location type code.
enum class LocationKind { shop, restaurant, service, other };
LocationKind locationKindOf(const QString& typeCode);
QColor locationKindAccent(LocationKind kind);
QString locationKindLabel(LocationKind kind);

/// Lower case with the Vietnamese precomposed vowels and "đ" folded to their
/// base letters, for the store search.
QString foldLocationSearch(const QString& text);
/// Whether the store's name and address (joined by one space) hold the query.
bool locationMatches(const LocationInfo& location, const QString& query);

/// One store of the selection grid; Enter, Space or a click chooses it.
class LocationCard : public KitAbstractButton {
    Q_OBJECT
public:
    LocationCard(LocationInfo location, bool lastUsed, QWidget* parent = nullptr);

    const LocationInfo& location() const { return _location; }
    bool lastUsed() const { return _lastUsed; }
    QSize sizeHint() const override { return {340, 200}; }
    QSize minimumSizeHint() const override { return {220, 200}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    LocationInfo _location;
    bool _lastUsed;
    bool _hovered = false;
};

/// A grey card while the list loads.
class SkeletonCard : public QWidget {
    Q_OBJECT
public:
    explicit SkeletonCard(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {340, 200}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

/// The metallic face of the brand's chrome controls.
QLinearGradient metallicGradient(const QRectF& box);

}  // namespace vyk
