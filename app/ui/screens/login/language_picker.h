#pragma once

#include <QWidget>

#include "application/container/provider_container.h"

class QFrame;
class QPushButton;

namespace vyk {

/// The sign-in screen's language menu: the current language's name; a tap
/// opens the two others, and choosing one writes only the language into the
/// device settings at once. Enter or Space opens it, Escape closes it.
class LanguagePicker : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 160;
    static constexpr int kRowHeight = 40;

    explicit LanguagePicker(ProviderContainer& container, QWidget* parent = nullptr);

    bool isOpen() const { return _open; }
    void setOpen(bool open);
    QPushButton* button() const { return _button; }
    /// The entries of the open list, in order.
    QList<QPushButton*> entries() const { return _entries; }
    QString currentCode() const;

signals:
    /// A language was chosen from the list (the list has closed).
    void picked();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();
    void choose(const QString& code);

    ProviderContainer& _container;
    Subscription _settingsWatch;
    QPushButton* _button = nullptr;
    QFrame* _panel = nullptr;
    QList<QPushButton*> _entries;
    bool _open = false;
};

}  // namespace vyk
