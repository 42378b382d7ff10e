#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "data/remote/api_config.h"

namespace vyk {

/// An http(s) address whose host is the loopback interface: the only kind the
/// command line may point the application at.
bool isLoopbackAddress(const QString& address);

/// The configuration the command line asks for on top of `current`:
/// "--backend=legacy|modern|v3" puts all four endpoint groups on that service,
/// "--legacy-base=URL" and "--modern-base=URL" set those addresses (a "/" is
/// added when missing). Nothing when none of them is given. Addresses that are
/// not loopback and unknown service names are left out and listed in `ignored`.
std::optional<ApiConfig> apiConfigFromArguments(const ApiConfig& current, const QStringList& arguments,
                                                QStringList* ignored = nullptr);

/// "--support-chat-base=URL": the support-chat service's address in place of
/// the build's, for a demo or test service on this computer. Nothing when
/// absent; an address that is not loopback is left out and listed in `ignored`.
std::optional<QString> supportChatBaseFromArguments(const QStringList& arguments, QStringList* ignored = nullptr);

}  // namespace vyk
