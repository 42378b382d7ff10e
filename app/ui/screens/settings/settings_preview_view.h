#pragma once

#include <QCoro/QCoroTask>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QScrollArea>

class QLabel;

namespace vyk {

class SettingsInvoicePreview;

/// The pages of the sample invoice one under the other, each fitted to the
/// width (at most 900), on a dark ground.
class SettingsPreviewPages : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPreviewPages(QWidget* parent = nullptr);
    void setPages(const QList<QImage>& pages);
    int pageCount() const { return static_cast<int>(_pages.size()); }
    /// The width a page is shown at.
    int pageWidth() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int pageWidthFor(int width) const;
    void rescale();

    QList<QImage> _pages;
    QList<QPixmap> _scaled;
};

/// The viewer bound to the settings page's preview: a bar naming the one
/// page format offered ("A4" or "A5") and the pages, scrolling by wheel,
/// touch or the arrow and page keys once focused.
class SettingsPreviewViewer : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPreviewViewer(SettingsInvoicePreview& preview, QWidget* parent = nullptr);
    SettingsPreviewPages* pages() const { return _pages; }
    QScrollArea* scrollArea() const { return _scroll; }
    QLabel* formatLabel() const { return _format; }

private:
    void showPreview();

    SettingsInvoicePreview& _preview;
    QLabel* _format = nullptr;
    QLabel* _status = nullptr;
    QScrollArea* _scroll = nullptr;
    SettingsPreviewPages* _pages = nullptr;
};

/// A receipt drawn in white lines, for the "Preview invoice" button.
QPixmap settingsReceiptIcon(int size, qreal dpr);

/// The preview in a dialog 32 from every edge of the window: "Preview
/// invoice", a close button, a divider and the viewer. The close button,
/// Escape or a tap outside closes it. Returns once it is shown.
void openSettingsPreviewDialog(QWidget* context, SettingsInvoicePreview& preview);

}  // namespace vyk
