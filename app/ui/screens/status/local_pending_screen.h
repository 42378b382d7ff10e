/*
 * Declares a page that owns its state object and builds its widgets once, then changes only their
 * content as the state reports changes.
 */
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QListView;
class QStackedWidget;

namespace vyk {

class KitElidedLabel;
class PendingUploadsModel;
class PendingUploadsState;
class ProviderContainer;
class V1Button;

/// "/orders/pending": the documents still waiting in the upload queue, with
/// "Sync now". A view over PendingUploadsState; Escape goes back.
class LocalPendingScreen : public QWidget {
    Q_OBJECT
public:
    LocalPendingScreen(ProviderContainer& container, std::function<void()> back, QWidget* parent = nullptr);
    // Defined in the source file, because PendingUploadsState is only forward-declared here and
    // the unique_ptr needs the full type to delete it.
    ~LocalPendingScreen() override;

    // The page owns the state, so the reference is valid only while the page lives.
    PendingUploadsState& state() const { return *_state; }
    QListView* list() const { return _list; }
    V1Button* syncButton() const { return _sync; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showList();
    void syncNow();

    std::unique_ptr<PendingUploadsState> _state;
    std::function<void()> _back;
    PendingUploadsModel* _model = nullptr;
    V1Button* _sync = nullptr;
    QStackedWidget* _body = nullptr;
    KitElidedLabel* _message = nullptr;
    KitElidedLabel* _header = nullptr;
    KitElidedLabel* _footer = nullptr;
    QListView* _list = nullptr;
};

}  // namespace vyk
