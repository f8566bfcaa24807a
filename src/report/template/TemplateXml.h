#pragma once

#include <QByteArray>
#include <QString>

// The template file format (see README.md in this folder): one XML element
// per report, page, band, object and dataset; properties as attributes,
// written only when they differ from the default, numbers in their shortest
// exact form. Saving a loaded template gives the same bytes.
namespace qir::report {

class TbndReport;

// Replaces the template of `report` (its pages, datasets and options) by the
// one in `xml`. Throws ReportError naming the line of the first fault; the
// report is left unchanged then.
void loadTemplate(TbndReport& report, const QByteArray& xml);
void loadTemplateFile(TbndReport& report, const QString& path);

QByteArray saveTemplate(const TbndReport& report);
// Atomic (app/AtomicFile.h): a failed write leaves the previous file in
// place. Throws qir::FileWriteError: Cannot create file "<name>". <reason>
void saveTemplateFile(const TbndReport& report, const QString& path);

} // namespace qir::report
