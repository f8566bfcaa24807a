#pragma once

#include "core/Error.h"

#include <QString>
#include <functional>

namespace qir::test {

// The message of the error `action` throws, or "<no error>" when it throws
// none, so that one EXPECT_EQ says both that it failed and how.
inline QString errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

} // namespace qir::test
