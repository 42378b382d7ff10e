#include "ui/release_error_widget.h"

#include <QLabel>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "ui/widgets/kit_text.h"

namespace vyk {

QWidget* releaseErrorWidget(QWidget* parent) {
    auto* area = new QWidget(parent);
    area->setObjectName(QStringLiteral("ReleaseErrorArea"));
    area->setAutoFillBackground(true);
    QPalette palette = area->palette();
    palette.setColor(QPalette::Window, QColor(0x15, 0x15, 0x15));
    area->setPalette(palette);
    auto* layout = new QVBoxLayout(area);
    auto* notice = new QLabel(pickText(QStringLiteral("Có lỗi hiển thị, đã ghi nhật ký"),
                                       QStringLiteral("An error occurred while drawing this area; it has been logged"),
                                       QStringLiteral("Une erreur est survenue en affichant cette zone ; elle a été "
                                                      "journalisée")),
                              area);
    notice->setObjectName(QStringLiteral("ReleaseErrorText"));
    notice->setFont(kitFont(13));
    notice->setAlignment(Qt::AlignCenter);
    notice->setWordWrap(true);
    notice->setStyleSheet(QStringLiteral("color: #F5F5F5; background: transparent;"));
    layout->addWidget(notice);
    return area;
}

}  // namespace vyk
