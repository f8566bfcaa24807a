#pragma once

#include <QByteArray>

namespace qir::exports {

// `data` in the zlib format that PDF's FlateDecode filter reads, at the
// fastest level: page content is mostly repeated operators, which that
// level already shrinks to a tenth (the default level gains another fifth
// at several times the time).
QByteArray deflated(QByteArrayView data);

} // namespace qir::exports
