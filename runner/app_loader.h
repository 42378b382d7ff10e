#pragma once

#include <QLibrary>
#include <QString>
#include <QStringList>
#include <memory>

#include "vyk_app_abi.h"

class QWidget;

namespace vyk::runner {

/// Loads the application library from the data folder and builds its root
/// widget through the exported entry point.
class AppLoader {
public:
    /// File name of the application library on this platform.
    static QString libraryFileName();

    explicit AppLoader(QString dataFolder);

    /// Loads the library and calls its entry point. Null on failure, with the
    /// reason in errorString().
    QWidget* createRoot(const QStringList& arguments, VykMessenger* messenger);
    QString errorString() const { return _error; }

private:
    QString _dataFolder;
    std::unique_ptr<QLibrary> _library;
    QString _error;
};

/// The process arguments without the program path.
QStringList argumentsWithoutProgram(const QStringList& processArguments);

}  // namespace vyk::runner
