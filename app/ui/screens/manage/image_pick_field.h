#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "application/manage/image_pick_field_state.h"

namespace vyk {

class V1Button;

/// The picture of a product or customer in its edit dialog: a 256 × 256
/// preview (the picture, the placeholder, or a spinner while a pick runs)
/// over "Select Image" and "Clear Image". Picking opens Qt's file dialog.
class ImagePickField : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPreviewSide = 256;

    ImagePickField(std::optional<QString> initial, ImagePickFieldState::ChangeHandler onChanged,
                   QString placeholderAsset, QWidget* parent = nullptr);

    ImagePickFieldState& state() const { return *_state; }
    V1Button* pickButton() const { return _pick; }
    V1Button* clearButton() const { return _clear; }
    /// Replaces the file dialog (tests choose their file here).
    void setChooser(std::function<QCoro::Task<std::optional<QString>>()> chooser) { _chooser = std::move(chooser); }

    /// Qt's own file dialog for one picture, opened window-modal and awaited.
    static QCoro::Task<std::optional<QString>> choosePictureFile(QWidget* parent);

private:
    void render();

    ImagePickFieldState* _state;
    QWidget* _preview;
    V1Button* _pick;
    V1Button* _clear;
    std::function<QCoro::Task<std::optional<QString>>()> _chooser;
};

}  // namespace vyk
