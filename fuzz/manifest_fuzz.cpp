// libFuzzer target of the update manifest reader: any JSON gives releases and
// problems, never a crash; over plain http nothing is ever offered.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QUrl>
#include <string_view>

#include "domain/json.h"
#include "domain/update/update_manifest.h"

using namespace vyk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<Json> document =
        json::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!document) return 0;
    static const QUrl secure(QStringLiteral("https://updates.example.invalid/manifest.json"));
    static const QUrl plain(QStringLiteral("http://updates.example.invalid/manifest.json"));
    const UpdateManifest manifest = UpdateManifest::parse(*document, secure);
    for (const auto& [platform, release] : manifest.releases)
        for (std::int64_t build : {std::int64_t(0), std::int64_t(1), std::int64_t(1) << 40})
            (void)manifest.verdict(platform, build);
    if (!UpdateManifest::parse(*document, plain).releases.empty()) std::abort();
    return 0;
}
