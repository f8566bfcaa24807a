#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QStringList>

// Qt's PDF writer sets only title and creator. The author and subject, and
// the viewer preferences, are added as an incremental update: replacement
// Info and Catalog objects, a new cross-reference section and a trailer
// pointing back to Qt's, appended after Qt's own %%EOF. Every PDF reader
// reads the newest definition of an object.
namespace qir::exports {

struct PdfDocumentProperties {
    QString title;
    QString author;
    QString subject;
    QString creator;
    QStringList viewerPreferences; // names of true switches: HideToolbar, FitWindow, ...
};

// Passes everything written to `target` and remembers the first and the
// last bytes, where Qt puts the catalog and the trailer.
class PdfTailRecorder : public QIODevice {
public:
    explicit PdfTailRecorder(QIODevice& target) : target_(target) {}

    bool isSequential() const override { return true; }
    qint64 bytesWritten() const { return written_; }
    bool failed() const { return failed_; }
    const QByteArray& head() const { return head_; }
    const QByteArray& tail() const { return tail_; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    QIODevice& target_;
    QByteArray head_;
    QByteArray tail_;
    qint64 written_ = 0;
    bool failed_ = false;
};

// Appends the update; throws qir::Error when what Qt wrote cannot be read
// back (a writer that changed its output format).
void appendInfoUpdate(PdfTailRecorder& pdf, const PdfDocumentProperties& properties);

// A PDF text string: UTF-16BE with a byte-order mark, in hex.
QByteArray pdfTextString(const QString& text);

} // namespace qir::exports
