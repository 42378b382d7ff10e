#pragma once

#include <QColor>
#include <QFrame>
#include <QString>
#include <functional>

class QLabel;
class QListWidget;
class QVBoxLayout;

namespace vyk {

class V1Button;

/// A square tile in the section's accent colour with the section's mark,
/// drawn here until the shared feature icon exists.
QLabel* settingsIconTile(const QString& mark, const QColor& accent, int size, QWidget* parent);

/// One section's card: icon tile, title, grey subtitle, then its controls.
class SettingsSectionCard : public QFrame {
    Q_OBJECT
public:
    SettingsSectionCard(const QString& mark, const QColor& accent, const QString& title, const QString& subtitle,
                        QWidget* parent = nullptr);
    QVBoxLayout* body() const { return _body; }

private:
    QVBoxLayout* _body = nullptr;
};

/// A label (and grey subtitle) on the left, its control on the right; the
/// texts wrap instead of being cut.
QWidget* settingsControlRow(const QString& label, const QString& subtitle, QWidget* control, QWidget* parent);

/// A text field's label over the field.
QWidget* settingsLabelledField(const QString& label, QWidget* field, QWidget* parent);

/// The "Advanced settings" header above the server section.
QWidget* settingsGroupHeader(const QString& title, const QString& note, QWidget* parent);

/// The bottom bar: "Unsaved changes" while dirty, and the save button.
class SettingsActionBar : public QFrame {
    Q_OBJECT
public:
    SettingsActionBar(const QString& saveLabel, const QString& unsavedText, std::function<void()> onSave,
                      QWidget* parent = nullptr);
    void setDirty(bool dirty);
    V1Button* saveButton() const { return _save; }
    QLabel* unsavedLabel() const { return _unsaved; }

private:
    QLabel* _unsaved = nullptr;
    V1Button* _save = nullptr;
};

}  // namespace vyk
