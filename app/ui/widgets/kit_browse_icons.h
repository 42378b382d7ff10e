#pragma once

#include <QString>

class QPainter;
class QRectF;

namespace vyk {

/// Asset paths of the browsing icons the kit draws itself (tab buttons, view
/// actions, chevrons, quick access).
inline const QString kTableIconAsset = QStringLiteral("assets/icons/v1/table_icon_80x80.png");
inline const QString kProductIconAsset = QStringLiteral("assets/icons/v1/product_icon_80x80.png");
inline const QString kCustomerIconAsset = QStringLiteral("assets/icons/v1/customer_icon_80x80.png");
inline const QString kInvoiceIconAsset = QStringLiteral("assets/icons/v1/invoice_icon_80x80.png");
inline const QString kFolderIconAsset = QStringLiteral("kit:folder");
inline const QString kListIconAsset = QStringLiteral("kit:list");
inline const QString kPersonAddIconAsset = QStringLiteral("kit:person_add");
inline const QString kChevronDownIconAsset = QStringLiteral("kit:chevron_down");
inline const QString kChevronUpIconAsset = QStringLiteral("kit:chevron_up");
inline const QString kBoltIconAsset = QStringLiteral("kit:bolt");
inline const QString kSearchIconAsset = QStringLiteral("kit:search");
inline const QString kAddCircleIconAsset = QStringLiteral("kit:add_circle");
inline const QString kPersonIconAsset = QStringLiteral("kit:person");

bool kitDrawsBrowseIcon(const QString& assetPath);
/// Draws one of the browsing icons into `box`; false for another asset.
bool drawKitBrowseIcon(QPainter& painter, const QRectF& box, const QString& assetPath);

}  // namespace vyk
