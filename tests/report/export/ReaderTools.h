#pragma once

#include <QString>
#include <QStringList>

// Real readers for exported files, run as separate programs.
namespace qir::exports::testing {

struct ToolResult {
    int exitCode = -1;
    QString out;
    QString err;
};

ToolResult runTool(const QString& program, const QStringList& arguments, int timeoutMs = 120000);

// pdfinfo's "Key: value" lines.
QString pdfInfoValue(const QString& pdf, const QString& key);
QString pdfText(const QString& pdf, int firstPage = 0, int lastPage = 0);

// ImageMagick's identify: one "FORMAT WIDTHxHEIGHT" per frame/page.
QStringList identifyFrames(const QString& file);

// Converts `file` with LibreOffice headless into `outDir`, filter given as
// soffice's --convert-to argument (e.g. "csv", "txt:Text (encoded):UTF8").
// Returns the converted file's path, empty when the conversion failed.
// LibreOffice is installed by scripts/install-deps.sh: without it the test
// fails, it is not skipped.
QString libreOfficeConvert(const QString& file, const QString& convertTo, const QString& outDir,
                           const QString& extension, const QString& inFilter = QString());

// The file's bytes decoded from UTF-8.
QString readUtf8(const QString& file);

} // namespace qir::exports::testing

#include <ostream>

// Readable QString values in test failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
