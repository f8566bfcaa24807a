/*
 * Encrypts a finished PDF held in memory by loading it into libqpdf and writing it back out with
 * R6 (AES-256) encryption, returning the new bytes. The reader's permissions come from the
 * PdfProtection flags, and any exception libqpdf throws becomes a file-creation error that names
 * the target.
 */
#include "formats/PdfProtection.h"

#include "core/AtomicFile.h"

#include <QRandomGenerator>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>
#include <stdexcept>

namespace qir::exports {

QByteArray protectedPdf(const QByteArray& pdf, const PdfProtection& protection,
                        const QString& fileName) {
    // Without an owner's password of its own, the user's would lift the
    // restrictions: one nobody knows takes its place.
    QString owner = protection.ownerPassword;
    if (owner.isEmpty()) {
        // Four random 64-bit numbers in base 36, up to 13 characters each, make a password of up
        // to 52 characters.
        for (int i = 0; i < 4; ++i)
            owner += QString::number(QRandomGenerator::system()->generate64(), 36);
    }
    const QByteArray ownerUtf8 = owner.toUtf8();
    const QByteArray userUtf8 = protection.userPassword.toUtf8();
    try {
        QPDF document;
        document.setSuppressWarnings(true);
        document.processMemoryFile(fileName.toLocal8Bit().constData(), pdf.constData(),
                                   std::size_t(pdf.size()));
        QPDFWriter writer(document);
        writer.setOutputMemory();
        // Besides its own permission, modify also grants assembling pages, and annotate also
        // grants form filling; printing is either full or none.
        writer.setR6EncryptionParameters(
            userUtf8.constData(), ownerUtf8.constData(), true /* accessibility */, protection.copy,
            protection.modify, protection.annotate, protection.annotate /* form filling */,
            protection.modify, protection.print ? qpdf_r3p_full : qpdf_r3p_none,
            true /* metadata too */);
        writer.write();
        const std::shared_ptr<Buffer> out = writer.getBufferSharedPointer();
        return QByteArray(reinterpret_cast<const char*>(out->getBuffer()),
                          qsizetype(out->getSize()));
    } catch (const std::exception& e) {
        throwCannotCreate(fileName, QString::fromLocal8Bit(e.what()));
    }
}

} // namespace qir::exports
