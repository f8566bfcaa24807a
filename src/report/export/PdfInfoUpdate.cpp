/*
 * Changes the document properties of a PDF that another writer produced, by appending an
 * incremental update. PdfTailRecorder passes every write to its target while keeping the first 64
 * KiB, the last 4 KiB and the byte count. appendInfoUpdate reads the trailer from that tail and
 * the old info and catalog dictionaries from that head. It then appends new versions of those
 * objects, a cross-reference section for them and a trailer whose /Prev points at the earlier one.
 * It reads the final trailer only when called after the writer has finished.
 */
#include "report/export/PdfInfoUpdate.h"

#include "core/Error.h"

#include <QRegularExpression>

namespace qir::exports {
namespace {

constexpr qsizetype kHeadBytes = 64 * 1024;
constexpr qsizetype kTailBytes = 4 * 1024;

[[noreturn]] void unreadable(const char* what) {
    throw Error(QStringLiteral("PDF writer output not understood (%1)").arg(QLatin1String(what)));
}

int trailerNumber(const QByteArray& trailer, const char* key) {
    // The pattern captures the first number after the key, e.g. "/Info 7 0 R" gives 7.
    const QRegularExpression re(QStringLiteral("/%1\\s+(\\d+)").arg(QLatin1String(key)));
    const auto m = re.match(QString::fromLatin1(trailer));
    if (!m.hasMatch())
        unreadable(key);
    return m.captured(1).toInt();
}

// The dictionary text of object `number` as Qt wrote it near the start.
QByteArray objectDictionary(const QByteArray& head, int number) {
    // The leading newline keeps "1 0 obj" from matching inside "11 0 obj".
    const QByteArray opening = "\n" + QByteArray::number(number) + " 0 obj\n";
    const qsizetype at = head.indexOf(opening);
    if (at < 0)
        return {};
    const qsizetype begin = head.indexOf("<<", at);
    const qsizetype end = head.indexOf("\nendobj", begin);
    if (begin < 0 || end < 0)
        return {};
    QByteArray dict = head.mid(begin, end - begin).trimmed();
    if (!dict.startsWith("<<") || !dict.endsWith(">>"))
        return {};
    // Returns the text between the outer << and >>, without them; the result is empty when the
    // object is not in the head or is not a dictionary.
    return dict.mid(2, dict.size() - 4);
}

// Qt writes one "/Key value" per line; the keys we set are dropped.
QByteArray withoutKeys(const QByteArray& body, const QList<QByteArray>& keys) {
    QByteArray kept;
    for (const QByteArray& line : body.split('\n')) {
        const QByteArray t = line.trimmed();
        if (t.isEmpty())
            continue;
        bool drop = false;
        for (const QByteArray& key : keys) {
            // A key matches only as a whole word, so "/Creator" drops "/Creator (x)" but not
            // "/CreatorTool".
            if (t.startsWith(key + ' ') || t == key)
                drop = true;
        }
        if (!drop)
            kept += t + '\n';
    }
    return kept;
}

} // namespace

qint64 PdfTailRecorder::writeData(const char* data, qint64 size) {
    // After one failed write every later write fails too, so no data follows a short write.
    if (failed_)
        return -1;
    if (target_.write(data, size) != size) {
        failed_ = true;
        setErrorString(target_.errorString());
        return -1;
    }
    // The head keeps only the first kHeadBytes; a write that crosses that limit is cut at it.
    if (head_.size() < kHeadBytes)
        head_.append(data, std::min<qint64>(size, kHeadBytes - head_.size()));
    tail_.append(data, size);
    // The tail is trimmed from the front, so it holds the last kTailBytes written.
    if (tail_.size() > kTailBytes)
        tail_.remove(0, tail_.size() - kTailBytes);
    written_ += size;
    return size;
}

QByteArray pdfTextString(const QString& text) {
    // Text becomes UTF-16 with a byte order mark, each code unit as four hex digits. OR-ing
    // 0x10000 forces five digits and mid(1) drops the leading one, so 'A' (0x41) becomes "0041".
    QByteArray hex = "<FEFF";
    for (const QChar ch : text)
        hex += QByteArray::number(ch.unicode() | 0x10000, 16).mid(1).toUpper();
    return hex + '>';
}

void appendInfoUpdate(PdfTailRecorder& pdf, const PdfDocumentProperties& properties) {
    const QByteArray& tail = pdf.tail();
    const qsizetype trailerAt = tail.lastIndexOf("trailer");
    const qsizetype startxrefAt = tail.lastIndexOf("startxref");
    // The last "trailer", with the last "startxref" after it, is the one a reader uses.
    if (trailerAt < 0 || startxrefAt < trailerAt)
        unreadable("trailer");
    const QByteArray trailer = tail.mid(trailerAt, startxrefAt - trailerAt);
    const int size = trailerNumber(trailer, "Size");
    const int infoNumber = trailerNumber(trailer, "Info");
    const int rootNumber = trailerNumber(trailer, "Root");
    bool ok = false;
    // startxrefAt + 9 skips the word "startxref". The first line after it holds the previous
    // cross-reference offset, which the new trailer names as /Prev.
    const qint64 previousXref =
        tail.mid(startxrefAt + 9).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
    if (!ok)
        unreadable("startxref");

    // The old info keeps its other keys; the four keys set here are dropped and written again,
    // with author and subject only when given.
    QByteArray info = withoutKeys(objectDictionary(pdf.head(), infoNumber),
                                  {"/Author", "/Subject", "/Creator", "/Title"});
    info += "/Title " + pdfTextString(properties.title) + '\n';
    if (!properties.author.isEmpty())
        info += "/Author " + pdfTextString(properties.author) + '\n';
    if (!properties.subject.isEmpty())
        info += "/Subject " + pdfTextString(properties.subject) + '\n';
    info += "/Creator " + pdfTextString(properties.creator) + '\n';

    struct Object {
        int number;
        QByteArray body;
    };
    std::vector<Object> objects{{infoNumber, "<<\n" + info + ">>"}};
    if (!properties.viewerPreferences.isEmpty()) {
        // The catalog is rewritten only when viewer preferences are asked for, and its old
        // preferences entry is replaced whole.
        const QByteArray catalog = objectDictionary(pdf.head(), rootNumber);
        if (catalog.isEmpty())
            unreadable("catalog");
        QByteArray prefs = "/ViewerPreferences <<";
        for (const QString& name : properties.viewerPreferences)
            prefs += " /" + name.toLatin1() + " true";
        prefs += " >>\n";
        objects.push_back({rootNumber, "<<\n" + withoutKeys(catalog, {"/ViewerPreferences"}) +
                                           prefs + ">>"});
    }

    QByteArray update = "\n";
    // The plus one is for the newline that opens the update, so the first object's offset points
    // at its number.
    qint64 offset = pdf.bytesWritten() + 1;
    QByteArray xref = "xref\n";
    for (const Object& object : objects) {
        const QByteArray text =
            QByteArray::number(object.number) + " 0 obj\n" + object.body + "\nendobj\n";
        // Each object gets a subsection of its own, "number 1", with a ten-digit offset and
        // generation 0, e.g. "0000012345 00000 n".
        xref += QByteArray::number(object.number) + " 1\n" +
                QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
        update += text;
        offset += text.size();
    }
    update += xref;
    // After the loop, offset is where the xref starts, which startxref names. Size stays as before
    // because no new object numbers are added.
    update += "trailer\n<<\n/Size " + QByteArray::number(size) + "\n/Info " +
              QByteArray::number(infoNumber) + " 0 R\n/Root " + QByteArray::number(rootNumber) +
              " 0 R\n/Prev " + QByteArray::number(previousXref) + "\n>>\nstartxref\n" +
              QByteArray::number(offset) + "\n%%EOF\n";
    pdf.write(update);
}

} // namespace qir::exports
