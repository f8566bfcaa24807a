// What every one of the eleven filters does alike: registration and settings,
// page ranges, progress and cancelling, and files that appear whole or not
// at all.
#include "ExportTestDir.h"
#include "LogReportSample.h"
#include "core/Error.h"
#include "report/export/ExportFilterRegistry.h"
#include "support/TestInstallation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace qir::exports;
using namespace qir::exports::testing;

namespace {

// The order here is the order the registry must report, and the same list instantiates the
// parameterised suite at the end of the file, so a filter added to the registry also has to be
// added here or the first test fails.
const QStringList kShortNames{"pdf",  "html", "xlsx", "xml", "rtf", "bmp",
                              "jpeg", "tiff", "gif",  "txt", "csv"};

// After registerStandardFilters the registry must give the short names and descriptions in exactly
// this order, and each filter must start with the same four shared settings. The test also checks
// that lookups by alias land on the same filter object.
TEST(ExportFilterRegistryTest, OffersTheElevenFiltersInMenuOrderWithTheReportSettings) {
    ExportFilterRegistry registry;
    registerStandardFilters(registry);
    EXPECT_EQ(registry.shortNames(), kShortNames);
    QStringList descriptions;
    for (const auto& f : registry.filters())
        descriptions << f->description();
    EXPECT_EQ(descriptions,
              (QStringList{"PDF file", "HTML file", "Excel workbook", "Excel XML spreadsheet",
                           "RTF file", "BMP image", "JPEG image", "TIFF image", "GIF image",
                           "Text file", "CSV file"}));
    // SCOPED_TRACE tags each failure with the filter's short name, since all eleven filters run
    // through the same checks.
    for (const auto& f : registry.filters()) {
        SCOPED_TRACE(f->shortName().toStdString());
        EXPECT_TRUE(f->settings().boolValue("UseFileCache"));
        EXPECT_TRUE(f->settings().boolValue("ShowProgress"));
        EXPECT_FALSE(f->settings().boolValue("OverwritePrompt"));
        EXPECT_FALSE(f->settings().boolValue("DataOnly"));
        // The default file name must carry the default extension; for the PDF filter that gives
        // "xxx.pdf".
        EXPECT_TRUE(f->defaultFileName().endsWith(f->defaultExtension()));
    }
    EXPECT_EQ(registry.find("pdf")->defaultFileName(), "xxx.pdf");
    // The lookup resolves "JPG" and "tif" to the same pointers as "jpeg" and "tiff", and returns
    // null for a name no filter claims.
    EXPECT_EQ(registry.find("JPG"), registry.find("jpeg"));
    EXPECT_EQ(registry.find("tif"), registry.find("tiff"));
    EXPECT_EQ(registry.find("doc"), nullptr);

    // The format settings the log report gives its filters, each one whose
    // effect a test of its format checks against a reader.
    struct Expected {
        const char* filter;
        const char* setting;
        QVariant value;
    };
    // The table mixes filters freely, so each row names its filter and is looked up on its own.
    const Expected table[] = {
        {"pdf", "Background", false},
        {"pdf", "CenterWindow", false},
        {"txt", "EmptyLines", false},
        {"pdf", "Outline", false},
        {"pdf", "PrintScaling", false},
        {"pdf", "OwnerPassword", ""},
        {"pdf", "UserPassword", ""},
        {"pdf", "ProtectionFlags", QStringList{"ePrint", "eModify", "eCopy", "eAnnot"}},
        {"xlsx", "AsText", false},
        {"xlsx", "PageBreaks", true},
        {"xlsx", "SuppressPageHeadersFooters", false},
        {"xml", "RowsCount", 0},
        {"xml", "Split", "ssNotSplit"},
        {"rtf", "HeaderFooterMode", "hfText"},
        {"txt", "Frames", false},
        {"txt", "OEMCodepage", false},
        {"txt", "DeleteEmptyColumns", true},
        {"csv", "Separator", ";"},
        {"csv", "OEMCodepage", false},
        {"csv", "NoSysSymbols", true},
        {"csv", "ForcedQuotes", false},
    };
    // Both the string form and the string-list form are compared, so one loop covers the scalar
    // settings and the ProtectionFlags list.
    for (const Expected& e : table) {
        const QVariant actual = registry.find(e.filter)->settings().value(e.setting);
        EXPECT_EQ(actual.toString(), e.value.toString()) << e.filter << "." << e.setting;
        EXPECT_EQ(actual.toStringList(), e.value.toStringList()) << e.filter << "." << e.setting;
    }
    // The PDF offers nothing it cannot do: its reports have no pictures to
    // print finer or compress harder, no markup and no check boxes.
    for (const char* absent : {"PrintOptimized", "Quality", "HTMLTags", "CheckboxAsShape"})
        EXPECT_THROW(registry.find("pdf")->settings().set(absent, true), qir::Error) << absent;
}

// The setting name is matched without regard to case ("separator", "FORCEDQUOTES"), and
// setFromText parses the text into the setting's own kind. Text that does not parse is refused
// with a message naming the value and the setting. So is an unknown name, or a value of the wrong
// kind such as an int for a boolean.
TEST(ExportSettingsTest, SettingsByNameKeepTheirKind) {
    ExportFilterRegistry registry;
    registerStandardFilters(registry);
    ExportSettings& s = registry.find("csv")->settings();
    s.setFromText("separator", ",");
    EXPECT_EQ(s.textValue("Separator"), ",");
    s.setFromText("FORCEDQUOTES", "true");
    EXPECT_TRUE(s.boolValue("ForcedQuotes"));
    try {
        s.setFromText("ForcedQuotes", "maybe");
        FAIL();
    } catch (const qir::Error& e) {
        EXPECT_EQ(e.message(), "Invalid value \"maybe\" for export setting \"ForcedQuotes\"");
    }
    EXPECT_THROW(s.set("NoSuchThing", true), qir::Error);
    EXPECT_THROW(s.set("NoSysSymbols", 3), qir::Error);
    ExportSettings& jpeg = registry.find("jpeg")->settings();
    jpeg.setFromText("Quality", "80");
    EXPECT_EQ(jpeg.intValue("Quality"), 80);
    EXPECT_THROW(jpeg.setFromText("Quality", "high"), qir::Error);
    ExportSettings& pdf = registry.find("pdf")->settings();
    // A list setting is read from comma-separated text, with the blank after the comma dropped,
    // giving two items.
    pdf.setFromText("ProtectionFlags", "ePrint, eCopy");
    EXPECT_EQ(pdf.listValue("ProtectionFlags"), (QStringList{"ePrint", "eCopy"}));
}

// Page numbers in the text are 1-based and select() returns 0-based indices, ascending and without
// repeats. For example, "1,3-5" over 6 pages gives 0, 2, 3, 4. An empty text selects every page,
// and numbers past the last page are silently left out.
TEST(PageRangeTest, ListsAndRanges) {
    struct Case {
        const char* text;
        int pages;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"", 3, {0, 1, 2}},
        {"1,3-5", 6, {0, 2, 3, 4}},
        {" 5 , 1-2 ", 6, {0, 1, 4}}, // ascending, blanks ignored
        {"2-3,3", 4, {1, 2}},        // repeats once
        {"1,3-5", 3, {0, 2}},        // past the last page: left out
        {"7", 3, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PageRange::parse(c.text).select(c.pages), c.expected) << c.text;
    // These texts fail inside parse() itself, before any page count is known. The message quotes
    // the text as given.
    for (const char* bad : {"a", "1-", "0", "3-1", "1,,2", "1-2-3", "-1"}) {
        try {
            PageRange::parse(bad);
            ADD_FAILURE() << bad;
        } catch (const qir::Error& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Invalid page range \"%1\"").arg(bad));
        }
    }
}

// A document whose page `failAt` cannot be read back (a damaged file cache).
class FailingDocument : public ExportDocument {
public:
    // Every call except page() is passed straight to the wrapped document, so page count and sizes
    // look normal to the filter until it reads page failAt.
    FailingDocument(const MemoryExportDocument& inner, int failAt)
        : inner_(inner), failAt_(failAt) {}
    int pageCount() const override { return inner_.pageCount(); }
    DocumentInfo info() const override { return inner_.info(); }
    QSizeF pageSize(int index) const override { return inner_.pageSize(index); }
    ExportPage page(int index) const override {
        if (index == failAt_)
            throw qir::Error("The prepared page cannot be read back");
        return inner_.page(index);
    }

private:
    // This is held by reference, so the wrapped document has to outlive this object; in the test
    // it is the fixture's doc.
    const MemoryExportDocument& inner_;
    int failAt_;
};

// Each test runs once per short name. SetUp calls the base SetUp first so the test folder exists,
// then registers the filters and picks this one; the ASSERT stops the test if the name is unknown.
class EveryFilterTest : public ExportTestDir, public ::testing::WithParamInterface<QString> {
protected:
    void SetUp() override {
        ExportTestDir::SetUp();
        registerStandardFilters(registry);
        filter = registry.find(GetParam());
        ASSERT_NE(filter, nullptr);
    }
    QString target() const { return path("report" + filter->defaultExtension()); }
    // Hidden files are listed too, so a temporary file left behind by an export would show up in
    // the comparisons.
    QStringList folderEntries() const {
        return QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // The "previous" marker lets a test tell whether each output was replaced or kept as it was.
    void writePrevious(const QStringList& names) {
        for (const QString& name : names) {
            QFile f(name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("previous");
        }
    }

    ExportFilterRegistry registry;
    ExportFilter* filter = nullptr;
    // Thirty sample entries lay out to three pages, which the progress test asserts before relying
    // on it.
    MemoryExportDocument doc = logReportDocument(sampleEntries(30));
};

// outputFileNames can give several names for formats that write one file per page. Each one must
// be rewritten and larger than 100 bytes, and the callback must be called once per page as (done,
// total).
TEST_P(EveryFilterTest, ReportsProgressPerPageAndReplacesThePreviousFile) {
    ASSERT_EQ(doc.pageCount(), 3);
    const std::vector<int> all{0, 1, 2};
    const QStringList outputs = filter->outputFileNames(target(), all);
    writePrevious(outputs);
    std::vector<std::pair<int, int>> calls;
    filter->setProgressCallback([&](int done, int total) {
        calls.emplace_back(done, total);
        return true;
    });
    ASSERT_TRUE(filter->exportDocument(doc, target()));
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
    for (const QString& name : outputs) {
        EXPECT_NE(qir::test::readFile(name), "previous") << name.toStdString();
        EXPECT_GT(QFileInfo(name).size(), 100) << name.toStdString();
    }
    // Nothing else is left in the folder.
    QStringList expected;
    for (const QString& name : outputs)
        expected << QFileInfo(name).fileName();
    expected.sort();
    EXPECT_EQ(folderEntries(), expected);

    // Without ShowProgress the callback is not asked.
    calls.clear();
    // With ShowProgress off the export still succeeds, but it never calls the callback.
    filter->settings().set("ShowProgress", false);
    ASSERT_TRUE(filter->exportDocument(doc, target()));
    EXPECT_TRUE(calls.empty());
}

// A callback returning false cancels the export. exportDocument then returns false, the earlier
// file stays as it was, and no partial file remains beside it.
TEST_P(EveryFilterTest, CancellingKeepsThePreviousFileAndLeavesNothingBehind) {
    writePrevious({target()});
    filter->setPageRange(PageRange::parse("1"));
    // One page: even the multi-file formats write the chosen name.
    filter->setProgressCallback([](int, int) { return false; });
    EXPECT_FALSE(filter->exportDocument(doc, target()));
    EXPECT_EQ(qir::test::readFile(target()), "previous");
    EXPECT_EQ(folderEntries(), QStringList{QFileInfo(target()).fileName()});
}

// The failure comes from reading the second page, after the first page has been handled. The error
// must reach the caller with its message unchanged, and every earlier output must still hold
// "previous".
TEST_P(EveryFilterTest, AFailureMidwayKeepsThePreviousFileAndLeavesNothingBehind) {
    writePrevious(filter->outputFileNames(target(), {0, 1, 2}));
    // The second of three pages cannot be read: one page is already out.
    const FailingDocument failing(doc, 1);
    try {
        filter->exportDocument(failing, target());
        FAIL() << "no error";
    } catch (const qir::Error& e) {
        EXPECT_EQ(e.message(), "The prepared page cannot be read back");
    }
    QStringList names;
    for (const QString& name : filter->outputFileNames(target(), {0, 1, 2})) {
        EXPECT_EQ(qir::test::readFile(name), "previous") << name.toStdString();
        names << QFileInfo(name).fileName();
    }
    names.sort();
    EXPECT_EQ(folderEntries(), names);
}

// "plain" is an ordinary file, so no file can be created under it as if it were a folder. The
// error names the first output in native separators and then gives a reason, and the blocking file
// stays untouched.
TEST_P(EveryFilterTest, AnUnwritableTargetGivesTheFileError) {
    writePrevious({path("plain")});
    const QString impossible = path("plain/report" + filter->defaultExtension());
    // The first file the export writes is the one named in the error.
    const QString first = filter->outputFileNames(impossible, {0, 1, 2}).front();
    try {
        filter->exportDocument(doc, impossible);
        FAIL() << "no error";
    } catch (const qir::FileWriteError& e) {
        const QString opening =
            QStringLiteral("Cannot create file \"%1\". ").arg(QDir::toNativeSeparators(first));
        EXPECT_TRUE(e.message().startsWith(opening)) << e.message().toStdString();
        EXPECT_GT(e.message().size(), opening.size()) << "the reason is given";
    }
    EXPECT_EQ(qir::test::readFile(path("plain")), "previous");
}

// The range "9" selects none of the three pages. The export is refused before anything is written,
// so the target never appears.
TEST_P(EveryFilterTest, ARangeWithoutPagesIsRefused) {
    filter->setPageRange(PageRange::parse("9"));
    try {
        filter->exportDocument(doc, target());
        FAIL() << "no error";
    } catch (const qir::Error& e) {
        EXPECT_EQ(e.message(), "No pages to export: the report has 3 page(s), the range is \"9\"");
    }
    EXPECT_FALSE(QFileInfo::exists(target()));
}

// The second page holds an object left of and below the paper and an object of zero size. The
// export must still succeed and leave non-empty output for both pages.
TEST_P(EveryFilterTest, ABlankPageAndAnObjectOffThePageStillExport) {
    MemoryExportDocument odd;
    odd.addPage(ExportPage{});
    ExportPage page;
    ExportObject outside;
    outside.text = QStringLiteral("fora da página");
    outside.rect = QRectF(-50, 2000, 30, 10); // left of and below the paper
    page.objects.push_back(outside);
    ExportObject empty;
    empty.rect = QRectF(10, 10, 0, 0);
    page.objects.push_back(empty);
    odd.addPage(page);
    ASSERT_TRUE(filter->exportDocument(odd, target()));
    for (const QString& name : filter->outputFileNames(target(), {0, 1}))
        EXPECT_GT(QFileInfo(name).size(), 0) << name.toStdString();
}

// Each instance is named by its short name, so a failure report shows which filter it came from.
INSTANTIATE_TEST_SUITE_P(Filters, EveryFilterTest, ::testing::ValuesIn(kShortNames),
                         [](const auto& info) { return info.param.toStdString(); });

} // namespace
