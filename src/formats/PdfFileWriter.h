#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>
#include <vector>

class QIODevice;

// The object layer of a PDF file written front to back: numbered objects,
// streams, and at the end the cross-reference table and trailer. Offsets are
// counted as bytes go out, so nothing is read back; output is buffered and
// handed to the device in large pieces. The trailer's document /ID is the
// MD5 of the bytes before it: the same document gives the same file.
namespace qir::exports {

class PdfFileWriter {
public:
    // `fileName` names the target in write errors.
    PdfFileWriter(QIODevice& device, QString fileName);
    PdfFileWriter(const PdfFileWriter&) = delete;
    PdfFileWriter& operator=(const PdfFileWriter&) = delete;

    // A number for an object written later (objects may refer to it first).
    int reserve();
    // Writes object `number` (from reserve()) whose body is `body`.
    void writeObject(int number, QByteArrayView body);
    // Writes a stream object: `dictionary` without /Length and the brackets'
    // contents only ("/Filter /FlateDecode"), then the data.
    void writeStream(int number, QByteArrayView dictionary, QByteArrayView data);
    // Writes the cross-reference table and trailer and flushes. Every
    // reserved number must have been written by then.
    void finish(int catalog, int info);

private:
    void append(QByteArrayView bytes);
    void beginObject(int number);
    void flush();

    QIODevice& device_;
    QString fileName_;
    QByteArray buffer_;
    QCryptographicHash digest_{QCryptographicHash::Md5};
    qint64 flushed_ = 0;
    std::vector<qint64> offsets_; // by object number − 1; −1 until written
};

// Appends `value` with at most three decimals and no trailing zeros: the
// numbers of content streams, written often enough to avoid QByteArray's
// general formatting.
void appendNumber(QByteArray& out, double value);

// A PDF text string: UTF-16BE with a byte-order mark, in hex.
QByteArray pdfTextString(const QString& text);

} // namespace qir::exports
