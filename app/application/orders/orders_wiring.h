#pragma once

#include <functional>

#include <QString>
#include <QUrl>

#include "application/orders/back_office_link.h"
#include "application/orders/order_actions.h"
#include "application/orders/orders_services.h"

namespace vyk {

class ProviderContainer;

/// The orders states over the container's providers; `logTag` names the
/// area of a failed store-parameter load ("sale" for the browser, "ui" for
/// the lookup).
OrdersServices ordersServicesOf(ProviderContainer& container, QString logTag);
OrderActions::Services orderActionServicesOf(ProviderContainer& container);
/// `openUrl` is the platform's URL opener; `snack` shows a message.
BackOfficeServices backOfficeServicesOf(ProviderContainer& container, std::function<bool(const QUrl&)> openUrl,
                                        std::function<void(const QString&)> snack);

}  // namespace vyk
