#pragma once

#include <QColor>
#include <QList>
#include <QMargins>
#include <QWidget>

class QHBoxLayout;

namespace vyk {

class StripMessage;

/// A one-line strip under the page: a message cut with an ellipsis, an
/// optional leading element and trailing actions. Tabular figures keep
/// changing counts from making the text jump.
class SyncStatusStrip : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QColor background;
        QColor foreground = Qt::white;
        QMargins padding{12, 6, 12, 6};
        bool tabularFigures = false;
    };

    explicit SyncStatusStrip(Options options, QWidget* parent = nullptr);

    void setColors(const QColor& background, const QColor& foreground);
    void setMessage(const QString& message);
    QString message() const;
    /// Replaces the leading element (none for null); the strip owns it.
    void setLeading(QWidget* leading);
    /// Adds a trailing action; the strip owns it.
    void addAction(QWidget* action);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Options _options;
    QHBoxLayout* _row = nullptr;
    QWidget* _leading = nullptr;
    StripMessage* _message = nullptr;
};

/// A small round progress mark: a ring filled to `fraction`, or turning
/// while there is none.
class StripProgressRing : public QWidget {
    Q_OBJECT
public:
    explicit StripProgressRing(QWidget* parent = nullptr);
    void setFraction(std::optional<double> fraction);

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    std::optional<double> _fraction;
    int _spin = 0;
    int _timer = 0;
};

}  // namespace vyk
