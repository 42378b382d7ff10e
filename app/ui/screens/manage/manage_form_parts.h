#pragma once

#include <memory>

#include <QPointer>
#include <QString>

#include "application/manage/image_pick_field_state.h"
#include "ui/screens/manage/image_pick_field.h"
#include "ui/widgets/v1_form_row.h"

class QLabel;
class QValidator;
class QWidget;

namespace vyk {

/// The red line a manage dialog shows a failed save in; hidden while empty.
QLabel* makeManageErrorLine(QWidget* parent = nullptr);
void setManageErrorLine(QLabel* line, const QString& text);
/// Digits with at most one point (promotion amounts and percentages).
QValidator* makeManageNumberRule(QWidget* parent = nullptr);

/// Save and Reset wait while the picture field still reads and shrinks a
/// pick: a save then would store the record without the picture.
template <typename EditState>
void bindPictureToSave(ImagePickField& picture, std::shared_ptr<EditState> state, V1FormActions* actions) {
    ImagePickFieldState* field = &picture.state();
    QPointer<V1FormActions> shown(actions);
    QObject::connect(field, &ImagePickFieldState::changed, actions, [field, state, shown] {
        state->setPictureBusy(field->busy());
        if (shown) shown->setBusy(!state->canSave());
    });
}

}  // namespace vyk
