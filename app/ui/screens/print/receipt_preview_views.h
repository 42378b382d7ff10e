#pragma once

#include <QImage>
#include <QList>
#include <QPixmap>
#include <QScrollArea>

class QVBoxLayout;

namespace vyk {

/// The thermal receipt picture scaled down, top-centred, into a white
/// column 280 (58 mm) or 380 (80 mm) wide, scrolling when it is long.
class ThermalPreviewView : public QScrollArea {
    Q_OBJECT
public:
    explicit ThermalPreviewView(QWidget* parent = nullptr);
    /// Takes the receipt as laid out at the printer's width.
    void setReceipt(const QImage& receipt, bool paper58);
    const QPixmap& shown() const { return _shown; }

private:
    QWidget* _paper;
    QPixmap _shown;
};

/// The PDF pages one under the other, as they print.
class PdfPreviewView : public QScrollArea {
    Q_OBJECT
public:
    explicit PdfPreviewView(QWidget* parent = nullptr);
    void setPages(const QList<QImage>& pages);
    int pageCount() const { return _count; }

private:
    QVBoxLayout* _column;
    int _count = 0;
};

}  // namespace vyk
