#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <functional>

// The layout of a prepared report as JSON, for tests and qirlog-cli:
// {"totalPages": N, "pages": [{"bands": [{"name", "class", "left", "top",
// "width", "height", "objects": [{"name", "class", "left", "top", "width",
// "height", "text"}]}]}]}. Positions are pixels at 96 dpi at full precision,
// bands relative to the data area, objects to their band; texts as drawn
// (the page-count macro replaced), lines joined by CR LF.
namespace qir::report {

class TbndPreviewPages;

QJsonObject layoutDump(const TbndPreviewPages& pages);
// One page's entry of the "pages" array.
QJsonObject pageLayoutDump(const TbndPreviewPages& pages, int index);

// The dump as indented JSON text, handed to `write` a page at a time: the
// bytes of QJsonDocument(layoutDump(pages)).toJson(), written directly
// (no document is built) while only one page is held in memory however many
// the report has (prepared pages may live in the report's page file).
void writeLayoutDumpJson(const TbndPreviewPages& pages,
                         const std::function<void(QByteArrayView)>& write);
QByteArray layoutDumpJson(const TbndPreviewPages& pages);

} // namespace qir::report
