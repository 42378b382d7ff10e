// The keyring storage without a keyring: a temporary HOME and a session bus
// that leads nowhere. Every operation fails, and the value lands in no file.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include "counter/counter_test_support.h"
#include "data/secure/keychain_secure_storage.h"

namespace vyk {
namespace {

/// Sets an environment variable for the scope of a test.
class EnvScope {
public:
    // The old value is read in the initializer list, before qputenv in the body overwrites it.
    // Only the pointer to the name is kept, so the name must outlive the scope, as a string
    // literal does.
    EnvScope(const char* name, const QByteArray& value)
        : _name(name), _old(qgetenv(name)), _had(qEnvironmentVariableIsSet(name)) {
        qputenv(name, value);
    }
    ~EnvScope() {
        // qgetenv returns an empty array both for an unset variable and for one set to nothing;
        // _had tells them apart, so an unset variable is removed again.
        if (_had)
            qputenv(_name, _old);
        else
            qunsetenv(_name);
    }

private:
    const char* _name;
    QByteArray _old;
    bool _had;
};

TEST(KeychainSecureStorage, WithoutAKeyringEveryOperationFailsAndNothingIsWrittenToDisk) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // Declared after the temporary directory, so the variables are restored before the directory
    // is deleted.
    EnvScope homeScope("HOME", home.path().toUtf8());
    EnvScope config("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")).toUtf8());
    EnvScope data("XDG_DATA_HOME", home.filePath(QStringLiteral(".local/share")).toUtf8());
    EnvScope bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vyk-no-bus");

    const QString secret = QStringLiteral("snapshot-token-5f1c9e");
    KeychainSecureStorage storage(QStringLiteral("vyk_pos_test"));
    auto write = test::awaitTask(test::finished(storage.write(QStringLiteral("counter.session.x"), secret)));
    ASSERT_TRUE(write.finished);
    EXPECT_TRUE(write.errorAs<SecureStorageError>());
    auto read = test::awaitTask(storage.read(QStringLiteral("counter.session.x")));
    ASSERT_TRUE(read.finished);
    EXPECT_TRUE(read.errorAs<SecureStorageError>());
    // The secret must not leak through the error text either, since such messages tend to end up
    // in logs.
    if (auto failure = write.errorAs<SecureStorageError>()) {
        EXPECT_FALSE(QString::fromUtf8(failure->what()).contains(secret));
    }

    // Hidden entries are included because the config and data directories set above start with a
    // dot. If no file was created, the loop has nothing to check and the test passes.
    QDirIterator files(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains(secret.toUtf8())) << file.fileName().toStdString();
    }
}

}  // namespace
}  // namespace vyk
