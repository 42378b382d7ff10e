#include "support/loopback_defaults.h"

#include <gtest/gtest.h>

#include "application/providers/http_providers.h"

namespace vyk::test {

ApiConfig loopbackApiConfig() {
    // Port 9 (discard) has no listener here: connections are refused at once.
    ApiConfig config = ApiConfig::defaults();
    config.legacyBaseUrl = QStringLiteral("http://127.0.0.1:9/ZaReva/rest/dravel/");
    config.v3BaseUrl = QStringLiteral("http://127.0.0.1:9/api/");
    return config;
}

Override loopbackApiConfigOverride() {
    return apiConfigProvider.overrideWith([](const Ref&) {
        auto notifier = std::make_unique<ApiConfigNotifier>();
        notifier->setState(loopbackApiConfig());
        return notifier;
    });
}

OutboundCheck thisComputerOnly() {
    return [](const QUrl& url) {
        if (isThisComputer(url)) return true;
        ADD_FAILURE() << "a test tried to reach " << url.toString().toStdString() << ": tests talk to 127.0.0.1 only";
        return false;
    };
}

}  // namespace vyk::test
