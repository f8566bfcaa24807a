#pragma once

#include "report/template/TemplateObjects.h"

#include <memory>
#include <vector>

// Bands and template pages. A band's Top in the template only fixes the
// order in which the engine relates data bands, headers and footers.
namespace qir::report {

enum class BandKind {
    PageHeader,
    PageFooter,
    Header, // data header: above its master data band
    Footer, // data footer: below its master data band
    MasterData,
    GroupHeader,
    GroupFooter,
};

class TbndBand : public TbndComponent {
public:
    virtual BandKind kind() const = 0;

    // The objects, in filling and drawing order; the band owns them.
    std::vector<std::unique_ptr<TbndView>> objects;

    bool stretched = false;
    bool allowSplit = false;
    bool startNewPage = false;
    bool keepTogether = false;

    TbndView* findObject(const QString& objectName) const;
    bool isDataBand() const { return kind() == BandKind::MasterData; }
};

class TbndPageHeader : public TbndBand {
public:
    QString className() const override { return QStringLiteral("TbndPageHeader"); }
    BandKind kind() const override { return BandKind::PageHeader; }
    bool printOnFirstPage = true;
};

class TbndPageFooter : public TbndBand {
public:
    QString className() const override { return QStringLiteral("TbndPageFooter"); }
    BandKind kind() const override { return BandKind::PageFooter; }
    bool printOnFirstPage = true;
    bool printOnLastPage = true;
};

class TbndHeader : public TbndBand {
public:
    QString className() const override { return QStringLiteral("TbndHeader"); }
    BandKind kind() const override { return BandKind::Header; }
    bool reprintOnNewPage = false;
};

class TbndFooter : public TbndBand {
public:
    QString className() const override { return QStringLiteral("TbndFooter"); }
    BandKind kind() const override { return BandKind::Footer; }
};

class TbndMasterData : public TbndBand {
public:
    QString className() const override { return QStringLiteral("TbndMasterData"); }
    BandKind kind() const override { return BandKind::MasterData; }
    QString dataSet;  // user name of a report dataset
    int rowCount = 0; // 0: every row
    bool footerAfterEach = false;
    bool printIfDetailEmpty = false;
};

class TbndGroupHeader : public TbndBand {
public:
    QString className() const override { return QStringLiteral("TbndGroupHeader"); }
    BandKind kind() const override { return BandKind::GroupHeader; }
    QString condition; // an expression
    bool reprintOnNewPage = false;
    bool resetPageNumbers = false;
};

class TbndGroupFooter : public TbndBand {
public:
    QString className() const override { return QStringLiteral("TbndGroupFooter"); }
    BandKind kind() const override { return BandKind::GroupFooter; }
    bool hideIfSingleDataRecord = false;
};

std::unique_ptr<TbndBand> createBand(const QString& className);

enum class Orientation { Portrait, Landscape };

// A page of the template: the report page prints, the data page only holds
// non-visual components and never prints.
class TbndPage : public TbndComponent {
public:
    virtual bool printable() const = 0;
};

class TbndDataPage : public TbndPage {
public:
    QString className() const override { return QStringLiteral("TbndDataPage"); }
    bool printable() const override { return false; }
};

class TbndReportPage : public TbndPage {
public:
    QString className() const override { return QStringLiteral("TbndReportPage"); }
    bool printable() const override { return true; }

    // Paper and margins in millimetres.
    int paperSize = 9; // Windows paper code; 9 = A4
    double paperWidth = 210;
    double paperHeight = 297;
    Orientation orientation = Orientation::Portrait;
    double leftMargin = 10;
    double rightMargin = 10;
    double topMargin = 10;
    double bottomMargin = 10;
    int columns = 0;
    bool titleBeforeHeader = true;
    int pageCount = 1;
    bool endlessHeight = false;
    bool resetPageNumbers = false;
    bool printOnPreviousPage = false;

    std::vector<std::unique_ptr<TbndBand>> bands;

    // The data area in pixels at 96 dpi.
    double dataAreaWidth() const;
    double dataAreaHeight() const;

    TbndBand* findBand(const QString& bandName) const;
    TbndBand* bandOfKind(BandKind k) const;
};

} // namespace qir::report
