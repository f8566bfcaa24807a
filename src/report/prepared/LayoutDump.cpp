/*
 * Builds the prepared report's layout dump in two forms: as QJsonObject trees (`pageLayoutDump`,
 * `layoutDump`) and as indented JSON text handed out one page at a time (`writeLayoutDumpJson`,
 * `layoutDumpJson`). Both forms walk each page's bands and their objects, and they get each page
 * through `TbndPreviewPages::page`, so a page that was written out is read back from the cache
 * file. A memo whose style allows expressions has its page-count macro replaced with the total
 * page count, and a picture object gets a one-line summary. The text form writes every key by hand
 * in alphabetical order, the order in which a QJsonObject keeps its keys.
 */
#include "report/prepared/LayoutDump.h"

#include "report/prepared/LayoutJsonWriter.h"
#include "report/prepared/TbndPreviewPages.h"
#include "report/template/TemplateXmlNames.h"
#include "report/text/MemoData.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>

namespace qir::report {
namespace {

// A picture as the dump shows it: "png 64x48 psKeepAspect 1a2b3c4d", its
// format, size in image pixels, scaling and the first bytes of its SHA-1,
// so a test sees which picture stands where without the bytes.
QString pictureSummary(const PreparedObject& o) {
    const QString format = pictureFormat(o.picture);
    const QSize size = pictureSize(o.picture);
    // Keeps only the first 8 hex digits (4 bytes) of the SHA-1, which is enough to tell pictures
    // apart in a test.
    return QStringLiteral("%1 %2x%3 %4 %5")
        .arg(format)
        .arg(size.width())
        .arg(size.height())
        .arg(xmlnames::pictureScaleName(o.pictureScale))
        .arg(QString::fromLatin1(
            QCryptographicHash::hash(o.picture, QCryptographicHash::Sha1).toHex().left(8)));
}

} // namespace

QJsonObject pageLayoutDump(const TbndPreviewPages& pages, int index) {
    const int total = pages.count();
    // Holding the shared pointer keeps the page alive while its bands are walked, whether it was
    // in memory or was just decoded from the cache file.
    const auto page = pages.page(index);
    QJsonArray bands;
    for (const PreparedBand& b : page->bands) {
        QJsonArray objects;
        for (const PreparedObject& o : b.objects) {
            QString text = o.text;
            // A style of −1 marks an object without a style, such as a line. Only a style that
            // allows expressions gets the macro replaced, with the page count known when the dump
            // is made.
            if (o.style >= 0 && pages.style(o.style).allowExpressions)
                text = replacePageCountMacro(text, total);
            QJsonObject object{
                {QStringLiteral("name"), o.name},   {QStringLiteral("class"), o.className},
                {QStringLiteral("left"), o.left},   {QStringLiteral("top"), o.top},
                {QStringLiteral("width"), o.width}, {QStringLiteral("height"), o.height},
                {QStringLiteral("text"), text},
            };
            // Only objects with picture bytes get a "picture" key; the other objects leave it out
            // instead of writing an empty string.
            if (o.isPicture())
                object.insert(QStringLiteral("picture"), pictureSummary(o));
            objects.append(object);
        }
        bands.append(QJsonObject{
            {QStringLiteral("name"), b.name},
            {QStringLiteral("class"), b.className},
            {QStringLiteral("left"), b.left},
            {QStringLiteral("top"), b.top},
            {QStringLiteral("width"), b.width},
            {QStringLiteral("height"), b.height},
            {QStringLiteral("objects"), objects},
        });
    }
    return QJsonObject{{QStringLiteral("bands"), bands}};
}

QJsonObject layoutDump(const TbndPreviewPages& pages) {
    // Unlike the streaming writer, this builds every page's object before it returns, so the whole
    // dump is in memory at once.
    const int total = pages.count();
    QJsonArray pageArray;
    for (int i = 0; i < total; ++i)
        pageArray.append(pageLayoutDump(pages, i));
    return QJsonObject{{QStringLiteral("totalPages"), total}, {QStringLiteral("pages"), pageArray}};
}

namespace {

// `"key": ` at `level`, opening a member on a line of its own.
void appendKey(QByteArray& out, int level, const char* key) {
    json::appendIndent(out, level);
    out += '"';
    out += key;
    out += "\": ";
}

// A key and its number on a line of their own, at `level`.
void appendMember(QByteArray& out, int level, const char* key, double value, bool last = false) {
    appendKey(out, level, key);
    json::appendNumber(out, value);
    out += last ? "\n" : ",\n";
}

void appendMember(QByteArray& out, int level, const char* key, QStringView value,
                  bool last = false) {
    appendKey(out, level, key);
    json::appendString(out, value);
    out += last ? "\n" : ",\n";
}

// One entry of "pages", at level 2, keys in sorted order as the document
// keeps them.
void appendPage(QByteArray& out, const TbndPreviewPages& pages, int index) {
    const int total = pages.count();
    const auto page = pages.page(index);
    json::appendIndent(out, 2);
    out += "{\n";
    appendKey(out, 3, "bands");
    out += "[\n";
    // Commas depend on position, because JSON allows no trailing comma: every band but the last
    // closes with "},".
    for (std::size_t b = 0; b < page->bands.size(); ++b) {
        const PreparedBand& band = page->bands[b];
        json::appendIndent(out, 4);
        out += "{\n";
        appendMember(out, 5, "class", band.className);
        appendMember(out, 5, "height", band.height);
        appendMember(out, 5, "left", band.left);
        appendMember(out, 5, "name", band.name);
        appendKey(out, 5, "objects");
        out += "[\n";
        for (std::size_t o = 0; o < band.objects.size(); ++o) {
            const PreparedObject& object = band.objects[o];
            json::appendIndent(out, 6);
            out += "{\n";
            appendMember(out, 7, "class", object.className);
            appendMember(out, 7, "height", object.height);
            appendMember(out, 7, "left", object.left);
            appendMember(out, 7, "name", object.name);
            // "picture" sorts between "name" and "text", so it is written here, and only when the
            // object has one.
            if (object.isPicture())
                appendMember(out, 7, "picture", pictureSummary(object));
            if (object.style >= 0 && pages.style(object.style).allowExpressions)
                appendMember(out, 7, "text", replacePageCountMacro(object.text, total));
            else
                appendMember(out, 7, "text", object.text);
            appendMember(out, 7, "top", object.top);
            // "width" is the last key, so `last` ends the line without a comma.
            appendMember(out, 7, "width", object.width, true);
            json::appendIndent(out, 6);
            out += o + 1 < band.objects.size() ? "},\n" : "}\n";
        }
        json::appendIndent(out, 5);
        // "objects" is never the last key of a band, because "top" and "width" follow it, so its
        // closing bracket always takes a comma.
        out += "],\n";
        appendMember(out, 5, "top", band.top);
        appendMember(out, 5, "width", band.width, true);
        json::appendIndent(out, 4);
        out += b + 1 < page->bands.size() ? "},\n" : "}\n";
    }
    json::appendIndent(out, 3);
    out += "]\n";
    json::appendIndent(out, 2);
    // The page's closing brace gets no newline: the caller writes ",\n" before the next page, or
    // "\n" after the last one.
    out += '}';
}

} // namespace

void writeLayoutDumpJson(const TbndPreviewPages& pages,
                         const std::function<void(QByteArrayView)>& write) {
    const int total = pages.count();
    // "pages" sorts before "totalPages", so the array opens before any page is read and the count
    // comes last.
    write("{\n    \"pages\": [\n");
    // One buffer is reused for every page, so only one page's text is held at a time.
    QByteArray entry;
    for (int i = 0; i < total; ++i) {
        entry.clear();
        if (i > 0)
            entry += ",\n";
        appendPage(entry, pages, i);
        write(entry);
    }
    // With zero pages no newline is added, and the output is "{\n    \"pages\": [\n    ],\n
    // \"totalPages\": 0\n}\n".
    write(QByteArray(total > 0 ? "\n" : "") +
          "    ],\n    \"totalPages\": " + QByteArray::number(total) + "\n}\n");
}

QByteArray layoutDumpJson(const TbndPreviewPages& pages) {
    QByteArray json;
    // Each chunk is appended in turn, so the result is the same bytes the streaming writer hands
    // out.
    writeLayoutDumpJson(pages, [&](QByteArrayView bytes) { json += bytes; });
    return json;
}

} // namespace qir::report
