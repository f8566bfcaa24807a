#pragma once

#include "core/Error.h"

// A value the engine cannot print, refused before the template changes: the
// message names what is wrong, `field` the property the window shows it at.
namespace qir::designer {

class EditRefused : public Error {
public:
    EditRefused(const QString& field, const QString& message) : Error(message), field_(field) {}
    const QString& field() const noexcept { return field_; }

private:
    QString field_;
};

} // namespace qir::designer
