#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace vyk {

class HttpClient;
struct ApiConfig;

/// Largest logo accepted; a longer reply is cut off and the next candidate tried.
inline constexpr qint64 kMaxLogoBytes = 2 * 1024 * 1024;

/// The scheme, host and port of the configured current-API address
/// ("https://api.vyk-pos.vn" by default). Store details and logos are asked of
/// this origin, so the terminal's credentials never go to another host.
QString apiOrigin(const ApiConfig& config);

/// The addresses to try for a store's logo, in order, without repeats: the
/// path resolved against `origin` when it is relative, the path itself, then
/// the store's image address "<origin>/api/location/<id>/image".
QStringList logoCandidates(const QString& origin, const QString& locationId, const std::optional<QString>& logoPath);
/// The first candidate, or none.
std::optional<QString> resolveLogoUrl(const QString& origin, const QString& locationId,
                                      const std::optional<QString>& logoPath);

/// The first candidate that gives a readable image: "data:" URLs are decoded,
/// http(s) addresses fetched through a client without credentials (its own
/// time-outs, at most 2 MiB); other schemes and relative paths are skipped.
/// Never fails: none when no candidate gives an image.
QCoro::Task<std::optional<QByteArray>> loadLocationLogoBytes(QStringList candidates);

/// Whether `bytes` decode as an image of a sane size (the decoder's own
/// allocation limit holds as well).
bool isReadableImage(const QByteArray& bytes);

}  // namespace vyk
