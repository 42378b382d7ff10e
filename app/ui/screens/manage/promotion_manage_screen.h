#pragma once

#include <functional>

#include <QWidget>

#include "domain/observable.h"

class QLabel;
class QListView;

#include "ui/widgets/tab_round.h"

namespace vyk {

class PromotionListModel;
class ProviderContainer;

/// "/manage/promotions": the terminal's promotion programs, watched from the
/// table. Enter or a click edits, Delete asks before removing, Escape goes
/// back; the add button makes a new program.
class PromotionManageScreen : public TabRoundPage {
    Q_OBJECT
public:
    PromotionManageScreen(ProviderContainer& container, std::function<void()> back, QWidget* parent = nullptr);
    ~PromotionManageScreen() override;

    QListView* list() const { return _list; }
    PromotionListModel* model() const { return _model; }
    QWidget* addButton() const { return _add; }

    void editRow(int row);
    void askDeleteRow(int row);
    void addProgram();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showRowsOrEmpty();
    void reloadEngine();

    ProviderContainer& _container;
    std::function<void()> _back;
    PromotionListModel* _model;
    QListView* _list;
    QLabel* _empty;
    QWidget* _add;
    Subscription _watch;
};

}  // namespace vyk
