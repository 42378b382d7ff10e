/*
 * Turns failures into log text, from an exception_ptr of unknown type or from a std::exception in
 * hand; only the latter adds the class name.
 */
#include "domain/exception_text.h"

#include <cstdlib>
#include <memory>
#include <typeinfo>
#if defined(__GNUG__)
#include <cxxabi.h>
#endif

namespace vyk {

QString exceptionText(std::exception_ptr error) {
    try {
        // Rethrowing gives access to the held object, so error must not be null.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

QString describeError(const std::exception& error) {
    const char* mangled = typeid(error).name();
    QString kind = QString::fromLatin1(mangled);
#if defined(__GNUG__)
    int status = 0;
    // __cxa_demangle allocates with malloc, hence std::free; if it fails, kind keeps the mangled
    // name.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    if (status == 0 && demangled) kind = QString::fromLatin1(demangled.get());
#endif
    return kind + QStringLiteral(": ") + QString::fromUtf8(error.what());
}

}  // namespace vyk
