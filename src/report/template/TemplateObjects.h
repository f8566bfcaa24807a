#pragma once

#include <QByteArray>
#include <QColor>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

// The objects a band holds: text memos, lines and pictures. Positions and sizes are
// pixels at 96 dpi relative to the band.
namespace qir::report {

// The script handlers of a band or an object (report/script/README.md): code
// run before it is filled and after it is printed. Empty: no handler.
struct EventScripts {
    QString beforePrint;
    QString afterPrint;

    bool empty() const { return beforePrint.isEmpty() && afterPrint.isEmpty(); }
    bool operator==(const EventScripts&) const = default;
};

class TbndComponent {
public:
    virtual ~TbndComponent() = default;
    virtual QString className() const = 0;

    QString name;
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    bool visible = true;
    EventScripts scripts;

    double bottom() const { return top + height; }
};

enum class FrameLine : unsigned { None = 0, Left = 1, Right = 2, Top = 4, Bottom = 8 };

// Colours are kept as the template names them ("clBlack", "clWindowText",
// "clNone" or "#rrggbb") so that a saved template reads as it was loaded.
QColor resolveColor(const QString& colorName);

struct TbndFrame {
    unsigned typ = 0; // FrameLine flags
    double width = 1;
    QString color = QStringLiteral("clBlack");

    bool has(FrameLine line) const { return (typ & static_cast<unsigned>(line)) != 0; }
    bool operator==(const TbndFrame&) const = default;
};

struct TbndFont {
    QString name = QStringLiteral("Arial");
    // Pixel height at 96 dpi, as the template stores it (11 for 8 pt).
    int height = 13;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    QString color = QStringLiteral("clWindowText");
    int charset = 1; // DEFAULT_CHARSET

    // Whole points: a pixel height of 11 counts as 8 pt (rounded like the
    // platform's MulDiv).
    int points() const;
    bool operator==(const TbndFont&) const = default;
};

enum class DisplayKind { Text, Numeric, DateTime, Boolean };

struct TbndDisplayFormat {
    DisplayKind kind = DisplayKind::Text;
    QString formatStr;
    // Empty: the regional setting applies.
    QString decimalSeparator;
    QString thousandSeparator;
    bool operator==(const TbndDisplayFormat&) const = default;
};

enum class StretchMode { DontStretch, ActualHeight, MaxHeight };
enum class ShiftMode { Always, Never, WhenOverlapped };
enum class HAlign { Left, Right, Center, Block };
enum class VAlign { Top, Bottom, Center };

// The objects that can stand in a band. Lines and memos share geometry and
// the frame; everything else is the memo's.
class TbndView : public TbndComponent {
public:
    TbndFrame frame;
    StretchMode stretchMode = StretchMode::DontStretch;
    ShiftMode shiftMode = ShiftMode::Always;

    bool canStretch() const { return stretchMode != StretchMode::DontStretch; }
};

class TbndLineView : public TbndView {
public:
    QString className() const override { return QStringLiteral("TbndLineView"); }
};

class TbndMemoView : public TbndView {
public:
    QString className() const override { return QStringLiteral("TbndMemoView"); }

    // Template properties.
    QStringList memo;
    QString dataSet;   // user name of a report dataset
    QString dataField; // with dataSet: the memo shows this field
    bool allowExpressions = true;
    QString expressionDelimiters = QStringLiteral("[,]");
    TbndDisplayFormat displayFormat;
    bool wordWrap = true;
    bool clipped = true;
    bool wysiwyg = true;
    double gapX = 2;
    double gapY = 1;
    double lineSpacing = 2;
    double charSpacing = 0;
    double paragraphGap = 0;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    TbndFont font;
    QString fillColor = QStringLiteral("clNone"); // transparent
    bool hideZeros = false;
    bool suppressRepeated = false;

    bool isDataFieldMemo() const { return !dataSet.isEmpty() && !dataField.isEmpty(); }
    QString openingDelimiter() const;
    QString closingDelimiter() const;
    QString text() const { return memo.join(QStringLiteral("\r\n")); }

    // Run-time state, not part of the template.
    QVariant value;          // last value fetched or computed
    QString lastPrintedText; // suppress-repeated-values memory
};

// Behaves as TbndMemoView; the designer offers it for system texts.
class TbndSysMemoView : public TbndMemoView {
public:
    QString className() const override { return QStringLiteral("TbndSysMemoView"); }
};

// How a picture fills its object: scaled to fit with its proportions kept
// and centred, stretched over the whole object, or at its own size (one
// image pixel per 96-dpi pixel) centred and cut at the object's edges.
enum class PictureScale { KeepAspect, Stretch, Center };

// A PNG or JPEG file kept in the template as it was given, so a saved
// template holds the same bytes.
class TbndPictureView : public TbndView {
public:
    QString className() const override { return QStringLiteral("TbndPictureView"); }

    QByteArray picture; // the file's bytes
    PictureScale scale = PictureScale::KeepAspect;
};

// "png" or "jpeg" by the file's signature; empty for anything else.
QString pictureFormat(const QByteArray& picture);
// Its size in image pixels, read from its header; empty when unreadable.
QSize pictureSize(const QByteArray& picture);

// Where a picture of `imageSize` image pixels is drawn inside `box` (any
// units, scale units per 96-dpi pixel). Center may give a rectangle larger
// than the box: the caller clips to the box.
QRectF pictureTarget(const QRectF& box, QSize imageSize, PictureScale scale, double unitsPerPixel);

std::unique_ptr<TbndView> createView(const QString& className);

} // namespace qir::report
