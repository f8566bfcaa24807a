/*
 * Plain option structs for the report engine, preview, printing and report metadata. Each keeps
 * its defaults in member initialisers and compares field by field with a defaulted operator==.
 * PreviewButton values are single bits to be or-ed into PreviewOptions::buttons.
 */
#pragma once

#include <QString>

// Options of the report component, with the engine's defaults.
namespace qir::report {

enum class SilentMode { MessageBoxes, Silent, ReThrow };

struct EngineOptions {
    bool doublePass = false;
    bool printIfEmpty = true;
    bool convertNulls = true;
    bool ignoreDevByZero = false;
    SilentMode silentMode = SilentMode::MessageBoxes;
    int maxMemSize = 10; // MiB of prepared pages held in memory with the file cache
    bool useFileCache = false;
    QString tempDir; // empty: the system's temporary directory
    bool destroyForms = true;
    bool enableThreadSafe = false;
    bool useGlobalDataSetList = true;
    // Defaulted equality compares every member, so any new member takes part in it without further
    // code.
    bool operator==(const EngineOptions&) const = default;
};

enum PreviewButton : unsigned {
    pbPrint = 1u << 0,
    pbLoad = 1u << 1,
    pbSave = 1u << 2,
    pbExport = 1u << 3,
    pbZoom = 1u << 4,
    pbFind = 1u << 5,
    pbOutline = 1u << 6,
    pbPageSetup = 1u << 7,
    pbTools = 1u << 8,
    pbEdit = 1u << 9,
    pbNavigator = 1u << 10,
    pbExportQuick = 1u << 11,
    pbNoClose = 1u << 12,
    pbNoFullScreen = 1u << 13,
    pbNoEmail = 1u << 14,
};
// (1u << 12) - 1 = 4095 sets bits 0 to 11, which covers pbPrint through pbExportQuick; the three
// flags from pbNoClose on stay clear.
inline constexpr unsigned kAllPreviewButtons = (1u << 12) - 1; // pbPrint..pbExportQuick

enum class ZoomMode { Default, WholePage, PageWidth, ManyPages };

struct PreviewOptions {
    bool allowEdit = true;
    // An unsigned rather than PreviewButton, so that or-ed combinations such as pbPrint | pbZoom
    // need no cast.
    unsigned buttons = kAllPreviewButtons;
    bool doubleBuffered = true;
    bool maximized = true;
    bool mdiChild = false;
    bool modal = true;
    bool outlineExpand = true;
    bool outlineVisible = false;
    int outlineWidth = 120;
    int pagesInCache = 50;
    bool showCaptions = false;
    bool thumbnailVisible = false;
    double zoom = 1.0;
    ZoomMode zoomMode = ZoomMode::Default;
    bool pictureCacheInFile = false;
    bool operator==(const PreviewOptions&) const = default;
};

enum class PrintMode { Default, Split, Scale };
enum class PrintPages { All, Odd, Even };
enum class Duplex { None, Simplex, Horizontal, Vertical };

struct PrintOptions {
    int copies = 1;
    bool collate = true;
    QString pageNumbers; // empty: all pages
    int pagesOnSheet = 0;
    QString printer = QStringLiteral("Default");
    PrintMode printMode = PrintMode::Default;
    int printOnSheet = 0;
    PrintPages printPages = PrintPages::All;
    bool reverse = false;
    bool showDialog = true;
    int splicingLine = 3;
    Duplex duplex = Duplex::None;
    bool operator==(const PrintOptions&) const = default;
};

struct ReportOptions {
    QString author;
    QString name; // the preview window's caption when not empty
    bool operator==(const ReportOptions&) const = default;
};

} // namespace qir::report
