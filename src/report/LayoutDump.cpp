/*
 * Turns prepared preview pages into a JSON description of their layout. pageLayoutDump builds one
 * page's bands and objects, and layoutDump gathers every page with the page count.
 * writeLayoutDumpJson produces the same document as indented text, one page at a time through a
 * callback. layoutDumpJson collects that stream into one byte array.
 */
#include "report/LayoutDump.h"

#include "report/MemoData.h"
#include "report/TbndPreviewPages.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace qir::report {

// The index is passed straight to pages.page() and is expected to lie in 0..count()-1. The page
// count is read up front because it replaces the page-count macro in texts.
QJsonObject pageLayoutDump(const TbndPreviewPages& pages, int index) {
    const int total = pages.count();
    const auto page = pages.page(index);
    QJsonArray bands;
    for (const PreparedBand& b : page->bands) {
        QJsonArray objects;
        for (const PreparedObject& o : b.objects) {
            QString text = o.text;
            // A negative style index marks an object with no text style, whose text is dumped
            // unchanged. Styled text gets the macro replaced only when the style allows
            // expressions, as in the painted page.
            if (o.style >= 0 && pages.style(o.style).allowExpressions)
                text = replacePageCountMacro(text, total);
            objects.append(QJsonObject{
                {QStringLiteral("name"), o.name},
                {QStringLiteral("class"), o.className},
                {QStringLiteral("left"), o.left},
                {QStringLiteral("top"), o.top},
                {QStringLiteral("width"), o.width},
                {QStringLiteral("height"), o.height},
                {QStringLiteral("text"), text},
            });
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
    const int total = pages.count();
    QJsonArray pageArray;
    for (int i = 0; i < total; ++i)
        pageArray.append(pageLayoutDump(pages, i));
    return QJsonObject{{QStringLiteral("totalPages"), total}, {QStringLiteral("pages"), pageArray}};
}

// The indented writer puts a document's keys in order ("pages" before
// "totalPages") and indents each level by four blanks; a page's own
// document, indented by two levels, is its entry of the array. Strings hold
// no line breaks of their own (they are escaped), so lines are safe to indent.
void writeLayoutDumpJson(const TbndPreviewPages& pages,
                         const std::function<void(QByteArrayView)>& write) {
    const int total = pages.count();
    // Only the page entries come from the JSON writer; the outer braces, the array brackets and
    // the count are written by hand, so the two keys keep the order given above.
    write("{\n    \"pages\": [\n");
    // One buffer is reused for every entry, so each page reaches the callback in a single call.
    QByteArray entry;
    for (int i = 0; i < total; ++i) {
        const QByteArray page =
            QJsonDocument(pageLayoutDump(pages, i)).toJson(QJsonDocument::Indented);
        entry.clear();
        // The comma goes before every entry except the first, so the array never ends with a
        // trailing comma.
        if (i > 0)
            entry += ",\n";
        qsizetype start = 0;
        // Each line of the page document gets eight blanks in front. The line break is added only
        // when more text follows, so the final newline of toJson is dropped. For "{\n}\n" the
        // result is "        {\n        }".
        while (start < page.size()) {
            qsizetype end = page.indexOf('\n', start);
            if (end < 0)
                end = page.size();
            entry += "        ";
            entry += QByteArrayView(page).sliced(start, end - start);
            start = end + 1;
            if (start < page.size())
                entry += '\n';
        }
        write(entry);
    }
    // With no pages the array closes straight after its opening line; otherwise the last entry
    // needs its line break here.
    write(QByteArray(total > 0 ? "\n" : "") +
          "    ],\n    \"totalPages\": " + QByteArray::number(total) + "\n}\n");
}

QByteArray layoutDumpJson(const TbndPreviewPages& pages) {
    QByteArray json;
    // The lambda appends each chunk in order, so the result matches what a streaming caller would
    // receive.
    writeLayoutDumpJson(pages, [&](QByteArrayView bytes) { json += bytes; });
    return json;
}

} // namespace qir::report
