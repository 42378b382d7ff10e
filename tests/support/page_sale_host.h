#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "application/sale/sale_screen_host.h"

namespace vyk::test {

/// A shown page as the pay flow's host: dialogs open over it, snack bars are
/// kept for the test to read.
class PageSaleHost : public SaleScreenHost {
public:
    PageSaleHost(QWidget* page, SaleScreenKind kind) : _page(page), _kind(kind) {}
    bool isShown() const override { return _page && _page->isVisible(); }
    void showSnackBar(const QString& text) override { snackBars << text; }
    QObject* dialogAnchor() override { return _page; }
    SaleScreenKind screenKind() const override { return _kind; }
    QStringList snackBars;

private:
    QPointer<QWidget> _page;
    SaleScreenKind _kind;
};

}  // namespace vyk::test
