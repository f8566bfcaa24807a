#pragma once

#include "data/fb/Connection.h"
#include "data/fb/Sqlda.h"

#include <QByteArray>
#include <QByteArrayView>

namespace qir::fb {

// Reads a whole blob, of any length, in `transaction`.
QByteArray readBlob(Transaction& transaction, const BlobId& id);

// Stores `bytes` as a new blob in `transaction`; the id goes into a column
// or parameter of a statement run in the same transaction.
BlobId writeBlob(Transaction& transaction, QByteArrayView bytes);

} // namespace qir::fb
