#pragma once

#include <QString>

namespace vyk {

/// One folder of the category tree: a category, or a synthetic folder for
/// products filed by category name ("name:" + folded name) or without any
/// usable category ("__other__").
struct CategoryNode {
    QString id{};
    QString name{};
    QString parentId{};  ///< "" for a top-level folder
};

}  // namespace vyk
