#pragma once

#include <QVariant>

namespace vyk {

/// A page that keeps what its user entered when the router builds it again
/// (a change of language rebuilds the page on top in the new language).
class PageCarryOver {
public:
    virtual ~PageCarryOver() = default;
    /// What the rebuilt page should take over.
    virtual QVariant carriedState() const = 0;
    virtual void adoptCarriedState(const QVariant& state) = 0;
};

}  // namespace vyk
