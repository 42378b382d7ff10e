#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

#include "application/container/provider_container.h"
#include "core/kitchen_printer_config.h"

class QLabel;
class QListView;
class QStackedWidget;
class QStandardItemModel;

namespace vyk {

class V1Button;

/// The kitchen printers of this terminal (up to six, all enabled ones print
/// every ticket). Every change is applied at once to the list as stored by
/// then, matched by id.
class KitchenDirectTab : public QWidget {
    Q_OBJECT
public:
    explicit KitchenDirectTab(ProviderContainer& container, QWidget* parent = nullptr);

    QListView* list() const { return _list; }
    V1Button* addButton() const { return _add; }
    /// The printers shown (the stored list, or the "legacy" entry).
    const QList<KitchenPrinterConfig>& printers() const { return _printers; }

    /// The row actions, as the list's clicks and keys run them.
    QCoro::Task<void> addPrinter();
    QCoro::Task<void> editPrinter(int row);
    QCoro::Task<void> deletePrinter(int row);
    QCoro::Task<void> togglePrinter(int row);

private:
    void refresh();
    using KitchenListChange = std::function<QList<KitchenPrinterConfig>(QList<KitchenPrinterConfig>)>;
    QCoro::Task<void> store(KitchenListChange change);

    ProviderContainer& _container;
    Subscription _settings;
    QList<KitchenPrinterConfig> _printers;
    QStackedWidget* _stack = nullptr;
    QLabel* _status = nullptr;
    QLabel* _empty = nullptr;
    QListView* _list = nullptr;
    QStandardItemModel* _model = nullptr;
    V1Button* _add = nullptr;
};

/// The back office's bar/kitchen printers, each switched on or off for this
/// terminal ("kitchen.printers.disabled").
class KitchenSplitTab : public QWidget {
    Q_OBJECT
public:
    explicit KitchenSplitTab(ProviderContainer& container, QWidget* parent = nullptr);

    QListView* list() const { return _list; }
    QCoro::Task<void> setPrinterEnabled(int row, bool enabled);

private:
    void refresh();

    ProviderContainer& _container;
    Subscription _printersWatch;
    Subscription _disabledWatch;
    QStackedWidget* _stack = nullptr;
    QListView* _list = nullptr;
    QStandardItemModel* _model = nullptr;
};

}  // namespace vyk
