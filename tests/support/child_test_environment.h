#pragma once

#include <QProcessEnvironment>

namespace vyk::test {

/// This process's environment for a child test program, without the
/// GoogleTest shard settings CTest gives this process: a child started to
/// run one chosen test must run it, not its share of a shard.
inline QProcessEnvironment childTestEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    environment.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    return environment;
}

}  // namespace vyk::test
