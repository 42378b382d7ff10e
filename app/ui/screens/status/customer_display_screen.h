#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "application/container/provider_container.h"

class QLabel;
class QListView;
class QStackedWidget;

namespace vyk {

class CartLinesModel;
class V1Button;

/// The customer-facing page of the sale in progress: the cart's lines and
/// the total to pay in large type on black. It follows the cart live; the
/// list paints only its visible rows. The close button (and Escape) runs
/// `onClose`.
class CustomerDisplayScreen : public QWidget {
    Q_OBJECT
public:
    CustomerDisplayScreen(ProviderContainer& container, std::function<void()> onClose, QWidget* parent = nullptr);
    ~CustomerDisplayScreen() override;

    QString totalText() const;
    bool showsWelcome() const;
    QListView* list() const { return _list; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();

    ProviderContainer& _container;
    std::function<void()> _onClose;
    Subscription _sale;
    CartLinesModel* _model = nullptr;
    QStackedWidget* _middle = nullptr;
    QListView* _list = nullptr;
    QLabel* _total = nullptr;
};

/// The display as a second top-level window: frameless, full screen on the
/// first screen that is not the main window's, never taking the focus, so
/// the scanner keeps typing into the sale screen. One at a time; it closes
/// when its screen goes. With a single screen the page is pushed instead.
class CustomerDisplayWindows : public QObject {
    Q_OBJECT
public:
    /// `pushPage` opens "/customer-display" on the main window.
    CustomerDisplayWindows(ProviderContainer& container, QWidget* mainWindow, std::function<void()> pushPage,
                           QObject* parent = nullptr);
    ~CustomerDisplayWindows() override;

    /// Opens the display (or raises the one already open); with a single
    /// screen it pushes the page.
    void open();
    /// Opens the display window on a second screen, or raises the one
    /// already open; false when there is no other screen (nothing opens).
    bool openWindow();
    void close();
    /// The open display window; null when none.
    QWidget* window() const { return _window; }

private:
    ProviderContainer& _container;
    QPointer<QWidget> _main;
    std::function<void()> _pushPage;
    QPointer<QWidget> _window;
};

}  // namespace vyk
