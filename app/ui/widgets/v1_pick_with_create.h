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

private:
    V1Dropdown* _dropdown;
};

}  // namespace vyk
