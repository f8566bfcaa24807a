/*
 * Writes the package parts that put pictures on the one worksheet of an xlsx file: the sheet's
 * relationship to drawing1, a drawing with one one-cell anchor per picture, the drawing's
 * relationships, and the picture files under xl/media. Pictures are numbered from 1 in vector
 * order. That number ties each anchor's rId, its media file name and its relationship together, so
 * the drawing and its relationships must come from the same vector. Positions and sizes arrive in
 * pixels and are written as EMUs.
 */
#include "formats/XlsxPictures.h"

#include "formats/ByteAppend.h"
#include "formats/ZipWriter.h"

#include <cmath>

namespace qir::exports {
namespace {

constexpr double kEmuPerPixel = 9525; // 914,400 per inch at 96 dpi

const char kXmlDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const char kRelationshipsNamespace[] =
    "http://schemas.openxmlformats.org/package/2006/relationships";
const char kRelationshipType[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// Rounded to the nearest whole EMU: a width of 100 pixels becomes 952500.
void appendEmu(std::string& out, double pixels) {
    appendNumber(out, std::llround(pixels * kEmuPerPixel));
}

std::string extensionOf(const QByteArray& file) {
    // A picture is PNG or JPEG; the template reader refused anything else.
    return file.startsWith("\x89PNG\r\n\x1a\n") ? "png" : "jpeg";
}

std::string drawingPart(const std::vector<XlsxPicture>& pictures) {
    std::string xml = kXmlDeclaration;
    xml += "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/"
           "spreadsheetDrawing\" xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
    // A picture's anchor id is one more than its number, so Picture 1 has id 2, while its blip
    // refers to rId1.
    int id = 0;
    for (const XlsxPicture& p : pictures) {
        ++id;
        // The extent is built once and used twice, for the anchor's size and for the picture's
        // transform, so both always state the same size.
        std::string ext = "cx=\"";
        appendEmu(ext, p.width);
        ext += "\" cy=\"";
        appendEmu(ext, p.height);
        ext += '"';
        xml += "<xdr:oneCellAnchor><xdr:from><xdr:col>";
        appendNumber(xml, p.column);
        xml += "</xdr:col><xdr:colOff>";
        appendEmu(xml, p.offsetX);
        xml += "</xdr:colOff><xdr:row>";
        appendNumber(xml, p.row);
        xml += "</xdr:row><xdr:rowOff>";
        appendEmu(xml, p.offsetY);
        xml +=
            "</xdr:rowOff></xdr:from><xdr:ext " + ext + "/><xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"";
        appendNumber(xml, id + 1);
        xml += "\" name=\"Picture ";
        appendNumber(xml, id);
        xml += "\"/><xdr:cNvPicPr><a:picLocks noChangeAspect=\"1\"/></xdr:cNvPicPr></xdr:nvPicPr>"
               "<xdr:blipFill><a:blip r:embed=\"rId";
        appendNumber(xml, id);
        xml += "\"/><a:stretch><a:fillRect/></a:stretch></xdr:blipFill><xdr:spPr><a:xfrm>"
               "<a:off x=\"0\" y=\"0\"/><a:ext " +
               ext +
               "/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></xdr:spPr>"
               "</xdr:pic><xdr:clientData/></xdr:oneCellAnchor>";
    }
    xml += "</xdr:wsDr>";
    return xml;
}

QByteArrayView view(const std::string& bytes) {
    return QByteArrayView(bytes.data(), qsizetype(bytes.size()));
}

} // namespace

// Declares both image extensions whatever the pictures are, plus the drawing part. The caller puts
// these entries inside the Types element of [Content_Types].xml.
std::string xlsxPictureContentTypes() {
    return "<Default Extension=\"png\" ContentType=\"image/png\"/>"
           "<Default Extension=\"jpeg\" ContentType=\"image/jpeg\"/>"
           "<Override PartName=\"/xl/drawings/drawing1.xml\" "
           "ContentType=\"application/vnd.openxmlformats-officedocument.drawing+xml\"/>";
}

void addXlsxPictureParts(ZipWriter& zip, const std::vector<XlsxPicture>& pictures) {
    std::string sheetRels = kXmlDeclaration;
    sheetRels = sheetRels + "<Relationships xmlns=\"" + kRelationshipsNamespace +
                "\"><Relationship Id=\"rId1\" Type=\"" + kRelationshipType +
                "drawing\" Target=\"../drawings/drawing1.xml\"/></Relationships>";
    // The sheet's only relationship is rId1, which the worksheet's drawing element refers to.
    zip.add("xl/worksheets/_rels/sheet1.xml.rels", view(sheetRels));
    zip.add("xl/drawings/drawing1.xml", view(drawingPart(pictures)));
    std::string drawingRels = kXmlDeclaration;
    drawingRels = drawingRels + "<Relationships xmlns=\"" + kRelationshipsNamespace + "\">";
    int id = 0;
    for (const XlsxPicture& p : pictures) {
        ++id;
        // The second picture, if it is not PNG, is stored as xl/media/image2.jpeg and is reached
        // through rId2.
        const std::string media = "image" + std::to_string(id) + '.' + extensionOf(p.file);
        drawingRels += "<Relationship Id=\"rId" + std::to_string(id) + "\" Type=\"" +
                       kRelationshipType + "image\" Target=\"../media/" + media + "\"/>";
        const std::string name = "xl/media/" + media;
        zip.add(name.c_str(), p.file);
    }
    drawingRels += "</Relationships>";
    zip.add("xl/drawings/_rels/drawing1.xml.rels", view(drawingRels));
}

} // namespace qir::exports
