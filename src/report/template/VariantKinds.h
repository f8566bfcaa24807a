#pragma once

#include <QVariant>

namespace qir::report {

// Values the report computes with arrive as QVariants of several numeric
// types; this is the one place that says which of them count as numbers.
inline bool isNumericVariant(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

} // namespace qir::report
