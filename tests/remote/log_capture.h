#pragma once

// Captures what is written through the logging seam during a test.
#include <QList>
#include <QString>

#include "domain/log.h"

namespace vyk::test {

struct CapturedLine {
    log::Level level;
    QString tag;
    QString message;
    QString error;
};

class LogCapture {
public:
    LogCapture() {
        lines().clear();
        log::setSink(&sink);
    }
    ~LogCapture() { log::setSink(nullptr); }

    static QList<CapturedLine>& lines() {
        static QList<CapturedLine> captured;
        return captured;
    }
    QList<CapturedLine> withTag(const QString& tag) const {
        QList<CapturedLine> matching;
        for (const auto& line : lines())
            if (line.tag == tag) matching.append(line);
        return matching;
    }
    int count(const QString& tag, const QString& message) const {
        int n = 0;
        for (const auto& line : lines())
            if (line.tag == tag && line.message == message) ++n;
        return n;
    }

private:
    static void sink(log::Level level, const QString& tag, const QString& message, const QString& error) {
        lines().append(CapturedLine{level, tag, message, error});
    }
};

}  // namespace vyk::test
