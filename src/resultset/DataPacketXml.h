#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace qir::rs {

class ResultSet;

// The XML form of a result set's data packet: column descriptions, table
// properties and every row in default order, in the exact bytes the
// in-memory table engine reads back (single-byte text, no line breaks, no
// encoding declaration; texts are the rows' Windows-1252 bytes).
//
// Throws qir::Error "Delayed fetching not supported for XML." while any row's
// text blob is still pending; nothing is produced then.
QByteArray dataPacketXml(const ResultSet& set);

// Writes dataPacketXml(set) to `fileName` atomically: the file is replaced
// only once the whole packet is on disk, so a failure leaves an earlier file
// whole. Throws the packet's error, or FileWriteError
// "Cannot create file "<name>". <reason>".
void saveDataPacketXml(const ResultSet& set, const QString& fileName);

// Pieces of the packet, exposed for the benchmarks and tests.
void appendBase64(QByteArray& out, QByteArrayView bytes);
void appendEscapedText(QByteArray& out, QByteArrayView bytes);

} // namespace qir::rs
