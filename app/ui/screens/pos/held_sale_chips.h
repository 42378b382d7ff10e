#pragma once

#include <QListView>
#include <functional>
#include <vector>

#include "application/sale/normal_sale_view.h"

namespace vyk {

class HeldChipsModel;

/// The paused invoices as chips that wrap over lines: a list view over a
/// model with a painting delegate. A tap on the chip (or Enter) resumes the
/// invoice; a tap on its painted cross (or Delete) deletes it.
class HeldSaleChips : public QListView {
    Q_OBJECT
public:
    HeldSaleChips(std::function<void(const QString& id)> resume, std::function<void(const QString& id)> remove,
                  QWidget* parent = nullptr);

    void setChips(const std::vector<HeldChipView>& chips);
    int chipCount() const;
    /// The cross's rectangle inside a chip's rectangle.
    static QRect crossRect(const QRect& chip);

    QSize sizeHint() const override;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString idAt(const QModelIndex& index) const;
    void fitHeight();

    HeldChipsModel* _model;
    std::function<void(const QString&)> _resume;
    std::function<void(const QString&)> _remove;
};

}  // namespace vyk
