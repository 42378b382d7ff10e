#pragma once

#include <QColor>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace vyk {

class V1DialogRoute;

/// Settings of a V1Dialog.
struct V1DialogOptions {
    QString title;
    QColor panelColor = QColor::fromRgba(0xFF232323);
    QWidget* body = nullptr;
    int width = 400;
    QList<QWidget*> actions{};
    bool showCloseButton = true;
    std::function<void()> onClose{};  ///< runs instead of a close request
    QWidget* leading = nullptr;       ///< shown before the title in a 25 px box
    QMargins bodyInsets{};
    int headerHeight = 45;
    bool intrinsicWidth = false;  ///< take the content's width rather than `width`
};

/// The kit's dialog frame: a header with title and close button, a 2 px rule,
/// the body and a centred row of actions, in a panel with a 3 px grey border.
class V1Dialog : public QWidget {
    Q_OBJECT
public:
    V1Dialog(V1DialogRoute& route, V1DialogOptions options, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    V1DialogOptions _options;
};

/// The style sheet of a vertical scroll bar inside a kit dialog (dark groove,
/// grey rounded handle), for a bar made after the dialog was built.
const QString& v1DialogScrollBarSheet();

/// A dialog frame sized by its content, for alerts.
struct V1AlertOptions {
    QString title;
    QWidget* content = nullptr;  ///< any widget; see plainText
    QString plainText{};         ///< used when no content widget: prose wrapped at 348 px
    QList<QWidget*> actions{};
    bool showCloseButton = true;
    std::function<void()> onClose{};
};
V1Dialog* makeV1AlertDialog(V1DialogRoute& route, V1AlertOptions options);

/// The yes/no frame of showV1Confirm.
struct V1ConfirmOptions {
    QString title;
    QWidget* body = nullptr;
    std::function<void()> onYes;
    std::function<void()> onNo;
    QString yesLabel{};
    QString noLabel{};
    bool danger = false;
};
V1Dialog* makeV1ConfirmDialog(V1DialogRoute& route, V1ConfirmOptions options);

}  // namespace vyk
