// libFuzzer target of the sign-in hand-off: the input is written as a fresh
// hand-off file in the home folder and read through the real reader (which
// deletes it), and its text also goes through the token decoder. Either
// gives a payload or a SsoFailure, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QDir>
#include <QFile>
#include <QString>
#include <unistd.h>

#include "core/sso_file.h"

using namespace vyk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QString path =
        QDir::home().filePath(QStringLiteral(".vyk-handoff-fuzz-%1.json").arg(::getpid()));
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        (void)decodeJwtClaims(QString::fromUtf8(bytes));
    } catch (const SsoFailure&) {
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) std::abort();
    file.close();
    try {
        const SsoFilePayload payload = SsoFileReader().read(path);
        if (payload.token.isEmpty()) std::abort();
    } catch (const SsoFailure&) {
    }
    // The reader deletes the file once it accepted its place.
    if (QFile::exists(path)) std::abort();
    return 0;
}
