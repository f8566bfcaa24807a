/*
 * Writes a PDF front to back. A caller first reserves object numbers, then writes objects and
 * streams under them in any order; each object's offset is recorded as the running count of bytes
 * out. finish() builds the cross-reference table from those offsets, derives the document ID from
 * the MD5 of everything before the trailer, and writes the trailer. All output passes through one
 * buffer. flush() feeds the digest and the device together, so the hash follows the file byte for
 * byte.
 */
#include "formats/PdfFileWriter.h"

#include "core/AtomicFile.h"
#include "core/Error.h"

#include <charconv>
#include <cmath>

namespace qir::exports {
namespace {

constexpr qsizetype kFlushBytes = 256 * 1024;

} // namespace

PdfFileWriter::PdfFileWriter(QIODevice& device, QString fileName)
    : device_(device), fileName_(std::move(fileName)) {
    // Reserving twice the flush threshold lets one more piece land on a nearly full buffer without
    // regrowth, as long as that piece is no larger than the threshold.
    buffer_.reserve(kFlushBytes * 2);
    // The binary comment tells transfer programs the file is not text.
    append("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
}

// Object numbers start at 1, since 0 is the cross-reference table's free entry. Number n's offset
// lives at offsets_[n - 1], and -1 marks it as not yet written.
int PdfFileWriter::reserve() {
    offsets_.push_back(-1);
    return static_cast<int>(offsets_.size());
}

void PdfFileWriter::beginObject(int number) {
    Q_ASSERT(number >= 1 && number <= static_cast<int>(offsets_.size()));
    // The offset counts bytes already flushed plus those still buffered, header included. A write
    // to an object number that was never reserved trips only the assert.
    offsets_[static_cast<std::size_t>(number - 1)] = flushed_ + buffer_.size();
    QByteArray head;
    appendNumber(head, number);
    head += " 0 obj\n";
    append(head);
}

void PdfFileWriter::writeObject(int number, QByteArrayView body) {
    beginObject(number);
    append(body);
    append("\nendobj\n");
}

void PdfFileWriter::writeStream(int number, QByteArrayView dictionary, QByteArrayView data) {
    beginObject(number);
    QByteArray head = "<< ";
    head += dictionary;
    head += " /Length ";
    appendNumber(head, static_cast<double>(data.size()));
    head += " >>\nstream\n";
    append(head);
    append(data);
    append("\nendstream\nendobj\n");
}

void PdfFileWriter::finish(int catalog, int info) {
    // startxref must name the byte where "xref" begins, which is everything written so far.
    const qint64 xrefAt = flushed_ + buffer_.size();
    QByteArray xref =
        "xref\n0 " + QByteArray::number(offsets_.size() + 1) + "\n0000000000 65535 f \n";
    // Each entry is a 10-digit offset: 15 becomes "0000000015 00000 n ". A reserved number that
    // was never written makes finish throw.
    for (const qint64 offset : offsets_) {
        if (offset < 0)
            throw Error(QStringLiteral("PDF object left unwritten"));
        xref += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    }
    // Flushing first puts every byte before the table into the digest. The table is then added, in
    // file order, before the ID is taken.
    flush();
    digest_.addData(xref);
    const QByteArray id = '<' + digest_.result().toHex() + '>';
    digest_.reset(); // what follows is the trailer, not hashed
    xref += "trailer\n<< /Size " + QByteArray::number(offsets_.size() + 1) + " /Root " +
            QByteArray::number(catalog) + " 0 R /Info " + QByteArray::number(info) + " 0 R /ID [" +
            id + ' ' + id + "] >>\nstartxref\n" + QByteArray::number(xrefAt) + "\n%%EOF\n";
    // This flush also feeds the reset digest, but nothing reads it afterwards.
    append(xref);
    flush();
}

void PdfFileWriter::append(QByteArrayView bytes) {
    buffer_.append(bytes);
    if (buffer_.size() >= kFlushBytes)
        flush();
}

void PdfFileWriter::flush() {
    if (buffer_.isEmpty())
        return;
    digest_.addData(buffer_);
    writeWhole(device_, buffer_, fileName_);
    flushed_ += buffer_.size();
    buffer_.clear();
}

void appendNumber(QByteArray& out, double value) {
    // Rounds to thousandths with llround, which takes halves away from zero. -1.2345 gives -1235,
    // written as "-1.235", and 2.5 gives "2.5". A value that rounds to 0 gets no minus sign. -0.5
    // keeps its sign: "-0.5".
    long long thousandths = std::llround(value * 1000.0);
    if (thousandths < 0) {
        out += '-';
        thousandths = -thousandths;
    }
    char digits[24];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, thousandths / 1000);
    out.append(digits, end - digits);
    int fraction = static_cast<int>(thousandths % 1000);
    if (fraction == 0)
        return;
    // Three fixed digits, then trailing zeros dropped. A fraction of 500 becomes ".5" and 50
    // becomes ".05".
    char decimals[4] = {'.', char('0' + fraction / 100), char('0' + fraction / 10 % 10),
                        char('0' + fraction % 10)};
    int length = 4;
    while (decimals[length - 1] == '0')
        --length;
    out.append(decimals, length);
}

QByteArray pdfTextString(const QString& text) {
    QByteArray hex = "<FEFF";
    for (const QChar ch : text)
        hex += QByteArray::number(ch.unicode() | 0x10000, 16).mid(1).toUpper();
    return hex + '>';
}

} // namespace qir::exports
