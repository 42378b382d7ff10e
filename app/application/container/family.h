#pragma once

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace vyk {

/// Cells by argument: `family(arg)` gives the same cell for equal arguments,
/// so each argument has its own element (and value) in a container.
template <typename Arg, typename CellT>
class Family {
public:
    using Make = std::function<std::unique_ptr<CellT>(std::string name, const Arg& arg)>;

    Family(std::string name, Make make) : _name(std::move(name)), _make(std::move(make)) {}
    Family(const Family&) = delete;
    Family& operator=(const Family&) = delete;

    const CellT& operator()(const Arg& arg) const {
        auto it = _cells.find(arg);
        if (it == _cells.end()) it = _cells.emplace(arg, _make(_name + "(" + describe(arg) + ")", arg)).first;
        return *it->second;
    }

private:
    static std::string describe(const Arg& arg) {
        if constexpr (std::is_same_v<Arg, QString>) {
            return arg.toStdString();
        } else if constexpr (std::is_same_v<Arg, std::string>) {
            return arg;
        } else if constexpr (std::is_arithmetic_v<Arg>) {
            return std::to_string(arg);
        } else {
            return "…";
        }
    }

    std::string _name;
    Make _make;
    mutable std::map<Arg, std::unique_ptr<CellT>> _cells;
};

}  // namespace vyk
