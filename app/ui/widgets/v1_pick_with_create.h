#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

namespace vyk {

class V1Dropdown;

/// A choice among names with "(not set)" first and a button to add a name.
class V1PickWithCreate : public QWidget {
    Q_OBJECT
public:
    V1PickWithCreate(const std::optional<QString>& current, const QStringList& options,
                     std::function<void(const std::optional<QString>&)> onChanged, const QString& createLabel,
                     std::function<void()> onCreate, QWidget* parent = nullptr);
    /// The names are read when the menu is first needed (see V1Dropdown::setLateItems).
    V1PickWithCreate(const std::optional<QString>& current, std::function<QStringList()> options,
                     std::function<void(const std::optional<QString>&)> onChanged, const QString& createLabel,
                     std::function<void()> onCreate, QWidget* parent = nullptr);

    /// The names the menu lists after "(not set)": the options without
    /// duplicates plus the current value, sorted by character codes.
    static QStringList menuNames(const std::optional<QString>& current, const QStringList& options);
    V1Dropdown* dropdown() const { return _dropdown; }
    /// Shows `current` as the choice (a name made on the spot, a reset
    /// form), in place: the box and the button keep their place in the Tab
    /// chain and the keys stay where they are. The change action is not run.
    void setCurrent(const std::optional<QString>& current);

private:
    V1Dropdown* _dropdown;
    std::function<QStringList()> _options;
};

}  // namespace vyk
