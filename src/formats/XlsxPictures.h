#pragma once

#include <QByteArray>
#include <string>
#include <vector>

// A workbook's pictures: one drawing part for the sheet, anchored at cells,
// and the files themselves under xl/media.
namespace qir::exports {

class ZipWriter;

struct XlsxPicture {
    int row = 0; // the cell the picture's top-left corner lies in (0-based)
    int column = 0;
    double offsetX = 0; // pixels from that cell's top-left corner
    double offsetY = 0;
    double width = 0; // pixels
    double height = 0;
    QByteArray file; // PNG or JPEG
};

// The content types the pictures need, for [Content_Types].xml.
std::string xlsxPictureContentTypes();
// The sheet's relationships, the drawing, its relationships and the media.
void addXlsxPictureParts(ZipWriter& zip, const std::vector<XlsxPicture>& pictures);

} // namespace qir::exports
