#pragma once

#include <QCoro/QCoroTask>
#include <QUrl>
#include <functional>
#include <memory>
#include <stdexcept>

#include "domain/update/update_manifest.h"

namespace vyk {

class HttpClient;

/// The manifest is not a JSON object, or its address is unusable.
class ManifestFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Fetches the release manifest over https and reads it.
class UpdateManifestClient {
public:
    explicit UpdateManifestClient(std::shared_ptr<HttpClient> client, std::function<qint64()> nowMs = defaultNowMs);

    /// Throws HttpError on a request failure and ManifestFormatError on a body
    /// that is not a JSON object or an address that is not https.
    QCoro::Task<UpdateManifest> fetch(QUrl manifestUrl);

    /// The address actually requested: "t" set to the given milliseconds.
    static QUrl requestUrl(const QUrl& manifestUrl, qint64 nowMs);

private:
    static qint64 defaultNowMs();
    std::shared_ptr<HttpClient> _client;
    std::function<qint64()> _nowMs;
};

}  // namespace vyk
