/*
 * Shows whether the receipt printer can be shared and at what address, and keeps this current
 * while the dialog is open. The entry point hands a builder to the dialog helper, and the builder
 * creates the body inside a titled dialog. The body lays out its labels once, listens to the
 * device settings and starts them. After that, a settings change only runs refresh(), which
 * rewrites the address and status labels from a single view.
 */
#include "ui/screens/print/print_server_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "application/container/provider_container.h"
#include "application/print_settings/printer_sharing.h"
#include "application/providers/settings_providers.h"
#include "l10n/app_localizations.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/show_v1_dialog.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_dialog.h"
#include "ui/widgets/v1_dialog_route.h"

namespace vyk {

namespace {

QLabel* printServerLabel(const QString& text, qreal size, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(kitFont(size));
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #EDEDED;"));
    return label;
}

/// The dialog's body, redrawn on every change of the device settings.
class PrintServerBody final : public QWidget {
public:
    // Keeps container by reference, so it must outlive the body. The route is used only by the
    // settings button, which holds it weakly.
    PrintServerBody(V1DialogRoute& route, ProviderContainer& container, std::function<void()> openPrintSettings)
        : _container(container) {
        setObjectName(QStringLiteral("PrintServerBody"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        column->addWidget(printServerLabel(pickText(QStringLiteral("Địa chỉ máy in"), QStringLiteral("Printer address"),
                                                    QStringLiteral("Adresse du Partage")),
                                           13, this));
        _address = printServerLabel(QString(), 15, this);
        _address->setObjectName(QStringLiteral("printServerAddress"));
        // Keeps the address on one line, undoing the wrapping that printServerLabel turns on.
        _address->setWordWrap(false);
        _address->setMinimumHeight(36);
        column->addWidget(_address);
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        auto* settings = new V1Button(
            pickText(QStringLiteral("Cài đặt in"), QStringLiteral("Printer Setting"),
                     QStringLiteral("Configuration de l'imprimante")),
            [route = QPointer<V1DialogRoute>(&route), open = std::move(openPrintSettings)] {
                // The dialog is dismissed before the print settings open. With an empty function
                // the button just closes the dialog.
                if (route) route->dismiss();
                if (open) open();
            },
            {}, this);
        settings->setObjectName(QStringLiteral("printServerSettings"));
        row->addWidget(settings);
        column->addLayout(row);
        column->addWidget(printServerLabel(
            pickText(QStringLiteral("Trạng thái"), QStringLiteral("Status"), QStringLiteral("Statut")), 13, this));
        _status = printServerLabel(QString(), 14, this);
        _status->setObjectName(QStringLiteral("printServerStatus"));
        column->addWidget(_status);
        auto* note = printServerLabel(
            pickText(QStringLiteral("Chú ý: Tính năng này dùng để hỗ trợ in hóa đơn trên máy tính bảng."),
                     QStringLiteral("Note: This feature is used for printing of receipt from your tablet."),
                     QStringLiteral("Remarque: cette fonctionnalité permet d’imprimer depuis votre tablette.")),
            13, this);
        // The font is changed on a copy and set again, which keeps the size chosen by
        // printServerLabel.
        QFont italic = note->font();
        italic.setItalic(true);
        note->setFont(italic);
        note->setStyleSheet(QStringLiteral("color: #BDBDBD;"));
        column->addWidget(note);
        // Listening begins before start(), so a change raised while starting is not missed. The
        // refresh() after it fills the labels even if no change follows.
        _watch = container.listen(posSettingsProvider, [this](PosSettingsNotifier&) { refresh(); });
        container.read(posSettingsProvider).start();
        refresh();
    }

private:
    void refresh() {
        // Texts and colours come from the same view, so the two labels cannot disagree. When
        // shared, the address is dark on yellow and the status green; otherwise the address is
        // light on grey and the status yellow.
        const PrinterSharingView view = printerSharingView(appL10n(), _container.read(posSettingsProvider).value());
        _address->setText(view.addressText);
        _address->setStyleSheet(view.shared ? QStringLiteral("color: #151515; background: #F9D134; padding: 6px 10px;"
                                                             " border-radius: 4px; font-weight: 600;")
                                            : QStringLiteral("color: #EDEDED; background: #3A3A3A; padding: 6px 10px;"
                                                             " border-radius: 4px;"));
        _status->setText(view.statusText);
        _status->setStyleSheet(view.shared ? QStringLiteral("color: #5FD068;") : QStringLiteral("color: #F9D134;"));
    }

    ProviderContainer& _container;
    Subscription _watch;
    // Created in the constructor as children of this widget, before the first refresh(), which
    // uses both without a null check.
    QLabel* _address = nullptr;
    QLabel* _status = nullptr;
};

}  // namespace

QCoro::Task<void> showPrintServerDialog(QWidget* context, ProviderContainer& container,
                                        std::function<void()> openPrintSettings) {
    // The lambda is not mutable, so its captured function is const and is copied into the body,
    // not moved. The container is captured by reference and has to stay alive while the dialog is
    // open.
    V1DialogBuilder builder = [&container, open = std::move(openPrintSettings)](V1DialogRoute& route) -> QWidget* {
        auto* body = new PrintServerBody(route, container, open);
        return new V1Dialog(route,
                            V1DialogOptions{
                                .title = pickText(QStringLiteral("Chia sẻ máy in"), QStringLiteral("Printer sharing"),
                                                  QStringLiteral("Partage de l’imprimante")),
                                .body = body,
                                .width = 480,
                                .showCloseButton = true,
                                .bodyInsets = QMargins(20, 12, 20, 16),
                            });
    };
    // Completes when the awaited dialog call does, so a caller can wait for the dialog to end.
    co_await showV1DialogAny(context, std::move(builder));
}

}  // namespace vyk
