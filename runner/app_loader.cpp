/*
 * Loads the application's shared library at run time and asks its exported entry point for the
 * root widget. Each failure, from loading to a null widget, leaves its reason in the error text.
 * Arguments cross the boundary as a count and UTF-8 pointers.
 */
#include "app_loader.h"

#include <QDir>
#include <QWidget>

namespace vyk::runner {

QString AppLoader::libraryFileName() {
#if defined(Q_OS_WIN)
    return QStringLiteral("app.dll");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("libapp.dylib");
#else
    return QStringLiteral("libapp.so");
#endif
}

AppLoader::AppLoader(QString dataFolder) : _dataFolder(std::move(dataFolder)) {}

QWidget* AppLoader::createRoot(const QStringList& arguments, VykMessenger* messenger) {
    const QString path = QDir(_dataFolder).filePath(libraryFileName());
    _library = std::make_unique<QLibrary>(path);
    if (!_library->load()) {
        _error = _library->errorString();
        return nullptr;
    }
    auto entry = reinterpret_cast<VykAppCreateRoot>(_library->resolve(VYK_APP_ENTRY_SYMBOL));
    if (!entry) {
        _error = QStringLiteral("entry point missing in ") + path;
        return nullptr;
    }
    // The pointers in argv point into these byte arrays, so utf8 must live until entry returns. No
    // null pointer ends argv; its count is the only bound.
    std::vector<QByteArray> utf8;
    utf8.reserve(static_cast<std::size_t>(arguments.size()));
    for (const QString& argument : arguments) utf8.push_back(argument.toUtf8());
    std::vector<const char*> argv;
    for (const QByteArray& argument : utf8) argv.push_back(argument.constData());
    auto* root = static_cast<QWidget*>(entry(static_cast<int>(argv.size()), argv.data(), messenger));
    if (!root) _error = QStringLiteral("the application did not start");
    return root;
}

QStringList argumentsWithoutProgram(const QStringList& processArguments) {
    return processArguments.mid(1);
}

}  // namespace vyk::runner
