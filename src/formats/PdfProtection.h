#pragma once

#include <QByteArray>
#include <QString>

// A PDF protected with passwords: encrypted (AES-256) by libqpdf, never by
// hand, with what a reader may do without the owner's password.
namespace qir::exports {

struct PdfProtection {
    QString ownerPassword; // grants everything; made up when empty
    QString userPassword;  // needed to open the file; none when empty
    bool print = true;
    bool modify = true;   // change pages, and insert, rotate or remove them
    bool copy = true;     // copy text and pictures out
    bool annotate = true; // add comments and fill in forms

    bool protects() const { return !ownerPassword.isEmpty() || !userPassword.isEmpty(); }
};

// `pdf` (a whole file) encrypted with `protection`; `fileName` names the
// target in errors (qir::FileWriteError).
QByteArray protectedPdf(const QByteArray& pdf, const PdfProtection& protection,
                        const QString& fileName);

} // namespace qir::exports
