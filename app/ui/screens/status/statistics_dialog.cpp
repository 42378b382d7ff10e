/*
 * Builds the statistics dialog around one StatisticsState, which supplies the record, the error
 * text and the server status. Its changed signal updates the body, the status dot and the fix
 * button together, so the three reflect the same state. The refresh and fix buttons only call the
 * state and leave the display to that signal. The route's closing signal closes the state, and the
 * coroutine finishes with the dialog.
 */
#include "ui/screens/status/statistics_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "application/status/statistics_state.h"
#include "core/app_version.h"
#include "l10n/app_localizations.h"
#include "ui/widgets/kit_label.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/show_v1_dialog.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_dialog.h"
#include "ui/widgets/v1_dialog_route.h"

namespace vyk {
namespace {

/// The server status dot of the header: none until the first ping answered.
class ServerStatusDot : public QWidget {
public:
    explicit ServerStatusDot(QWidget* parent = nullptr) : QWidget(parent) { setFixedSize(22, 22); }
    // Without a value nothing is drawn and the tooltip is cleared; true gives green, false red.
    // The object name follows the status too, so code that looks the dot up by name must expect it
    // to change.
    void setOnline(std::optional<bool> online) {
        _online = online;
        setToolTip(!online ? QString() : *online ? StatisticsTexts::online() : StatisticsTexts::offline());
        setObjectName(!online ? QStringLiteral("ServerStatusUnknown")
                              : *online ? QStringLiteral("ServerOnline") : QStringLiteral("ServerOffline"));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!_online) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(*_online ? QColor(0x43, 0xA0, 0x47) : QColor(0xE5, 0x39, 0x35));
        painter.drawEllipse(QRectF(rect()).adjusted(3, 3, -3, -3));
    }

private:
    std::optional<bool> _online;
};

/// The rows of the record, redrawn on every change of the state.
class StatisticsBody : public QWidget {
public:
    // Keeps a reference, so the state must outlive this widget. refresh() comes last because it
    // uses both _grid and _error.
    StatisticsBody(StatisticsState& state, QWidget* parent = nullptr) : QWidget(parent), _state(state) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        _grid = new QGridLayout;
        _grid->setHorizontalSpacing(16);
        _grid->setVerticalSpacing(8);
        _grid->setColumnStretch(1, 1);
        column->addLayout(_grid);
        _error = kitProse(QString(), 14, 420, this);
        _error->setStyleSheet(QStringLiteral("color: #EF9A9A;"));
        column->addWidget(_error);
        refresh();
    }

    // Labels are reused from one call to the next and never removed, so a change does not rebuild
    // the grid. An error text replaces the whole table.
    void refresh() {
        const auto error = _state.errorText();
        _error->setVisible(error.has_value());
        _error->setText(error.value_or(QString()));
        const auto rows = statisticsRows(_state.record(), appL10n().localeName());
        // Two labels make a row, the caption at 2i and the value at 2i + 1. With 8 labels and 6
        // rows this adds grid rows 4 and 5 and ends at 12 labels; with enough labels it adds none.
        while (_labels.size() < rows.size() * 2) {
            const int row = int(_labels.size() / 2);
            auto* label = new QLabel(this);
            label->setFont(kitFont(14));
            label->setStyleSheet(QStringLiteral("color: #C8C8C8;"));
            auto* value = new QLabel(this);
            value->setFont(kitFont(14, QFont::DemiBold));
            value->setStyleSheet(QStringLiteral("color: white;"));
            value->setTextFormat(Qt::PlainText);
            value->setWordWrap(true);
            _grid->addWidget(label, row, 0, Qt::AlignTop);
            _grid->addWidget(value, row, 1, Qt::AlignTop);
            _labels.push_back(label);
            _labels.push_back(value);
        }
        // Walks all pairs made so far, not just the current rows, to hide leftovers: with 6 pairs
        // and 4 rows, pairs 4 and 5 are hidden. On an error all pairs are hidden and keep their
        // old text.
        for (std::size_t i = 0; i < _labels.size() / 2; ++i) {
            const bool used = !error && i < rows.size();
            _labels[2 * i]->setVisible(used);
            _labels[2 * i + 1]->setVisible(used);
            if (!used) continue;
            _labels[2 * i]->setText(rows[i].first);
            _labels[2 * i + 1]->setText(rows[i].second);
        }
    }

private:
    StatisticsState& _state;
    QGridLayout* _grid = nullptr;
    QLabel* _error = nullptr;
    std::vector<QLabel*> _labels;
};

}  // namespace

QCoro::Task<> showStatisticsDialog(QWidget* context, ProviderContainer& container) {
    co_await showV1DialogAny(context, [&container](V1DialogRoute& route) -> QWidget* {
        auto* state = new StatisticsState(StatisticsState::dependenciesOf(container), &route);
        auto* body = new StatisticsBody(*state);
        auto* dot = new ServerStatusDot;
        auto* refresh = new V1Button(StatisticsTexts::refresh(), [state] { state->reload(); });
        refresh->setObjectName(QStringLiteral("StatisticsRefresh"));
        auto* fix = new V1Button(StatisticsTexts::fixError(), [state] { state->fix(); });
        fix->setObjectName(QStringLiteral("StatisticsFix"));
        // The body is the context object, so Qt drops this connection when the body is destroyed.
        QObject::connect(state, &StatisticsState::changed, body, [state, body, dot, fix] {
            body->refresh();
            dot->setOnline(state->serverOnline());
            fix->setVisible(state->fixOffered());
        });
        QObject::connect(&route, &V1DialogRoute::closing, state, [state] { state->close(); });
        auto* dialog = new V1Dialog(route, V1DialogOptions{.title = StatisticsTexts::title(AppVersion::version()),
                                                           .body = body,
                                                           .width = 520,
                                                           .actions = {refresh, fix},
                                                           .leading = dot,
                                                           .bodyInsets = QMargins(20, 16, 20, 16)});
        dialog->setObjectName(QStringLiteral("StatisticsDialog"));
        // Hidden before open(), since a changed signal raised there may already show the button
        // and a later hide() would undo that. open() comes last, when the handler is connected and
        // the widgets have been handed to the dialog.
        fix->hide();
        state->open();
        return dialog;
    });
}

}  // namespace vyk
