#pragma once

#include <QByteArray>
#include <QJsonObject>

// The layout of a prepared report as JSON, for tests and qirlog-cli:
// {"totalPages": N, "pages": [{"bands": [{"name", "class", "left", "top",
// "width", "height", "objects": [{"name", "class", "left", "top", "width",
// "height", "text"}]}]}]}. Positions are pixels at 96 dpi at full precision,
// bands relative to the data area, objects to their band; texts as drawn
// (the page-count macro replaced), lines joined by CR LF.
namespace qir::report {

class TbndPreviewPages;

QJsonObject layoutDump(const TbndPreviewPages& pages);
QByteArray layoutDumpJson(const TbndPreviewPages& pages);

} // namespace qir::report
