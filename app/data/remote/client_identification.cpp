#include "data/remote/client_identification.h"

#include <mutex>

namespace vyk {

namespace {
std::mutex identificationMutex;
QByteArray identification;
}  // namespace

void setClientIdentification(const QByteArray& value) {
    std::lock_guard lock(identificationMutex);
    identification = value;
}

QByteArray clientIdentification() {
    std::lock_guard lock(identificationMutex);
    return identification;
}

}  // namespace vyk
