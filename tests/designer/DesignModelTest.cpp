// The designer's document over the built-in log report: edits as commands,
// undo and redo back to the same bytes, snapping, alignment, band limits and
// the values refused before they reach the template.
#include "designer/model/BandEdits.h"
#include "designer/model/DesignDocument.h"
#include "designer/model/EditRefused.h"
#include "designer/model/FieldChoices.h"
#include "designer/model/ObjectEdits.h"
#include "designer/model/Properties.h"
#include "report/engine/LogReport.h"
#include "report/template/ReportError.h"
#include "report/template/ReportUnits.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace qir::designer {
namespace {

using report::BandKind;

// Encodes an 8 by 4 dark green image as PNG bytes in memory. The picture case calls it twice, once
// to add the picture and once to compare, so it must give the same bytes each time.
QByteArray pngFile() {
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class DesignModelTest : public ::testing::Test {
protected:
    // Every test starts from the built-in log report template, freshly loaded.
    void SetUp() override { document.load(report::builtInLogReportTemplate()); }

    // Returns the object's geometry, or an empty QRectF when the band or object is not found. A
    // missing object then fails a comparison instead of being dereferenced.
    QRectF rect(const char* band, const char* object) const {
        const report::TbndView* v = document.object({QLatin1String(band), QLatin1String(object)});
        return v ? QRectF(v->left, v->top, v->width, v->height) : QRectF();
    }
    DesignDocument document;
};

// Every edit is one command; undo puts back the template's very bytes and
// redo the edited ones.
TEST_F(DesignModelTest, EveryEditUndoesToTheSameBytesAndRedoes) {
    // Memo1 starts at left 7.55906 with width 661.41775. The move and resize cases check against
    // these numbers: one step of 3.77953 to the right, and 100 narrower.
    const ObjectRef company{QStringLiteral("PageHeader1"), QStringLiteral("Memo1")};
    const ObjectRef date{QStringLiteral("MasterData1"), QStringLiteral("Memo9")};
    const ObjectRef time{QStringLiteral("MasterData1"), QStringLiteral("Memo10")};
    struct Case {
        const char* what;
        std::function<void(DesignDocument&)> edit;
        std::function<bool(const DesignDocument&)> done;
    };
    // Each case pairs one edit with a predicate that tells whether the edit took effect on the
    // document.
    const Case cases[] = {
        {"add a memo",
         [](DesignDocument& d) {
             addObject(d, "PageHeader1", NewObject::Memo, QRectF(10, 60, 100, 16));
         },
         [](const DesignDocument& d) {
             // A new object goes to the end of its band's list. uniqueName("Memo") differing from
             // its name shows the name is now taken.
             const auto& last = d.band("PageHeader1")->objects.back();
             return last->className() == "TbndMemoView" && last->left == 10 &&
                    d.uniqueName("Memo") != last->name;
         }},
        {"add a line",
         [](DesignDocument& d) {
             addObject(d, "PageFooter1", NewObject::Line, QRectF(0, 2, 300, 9));
         },
         [](const DesignDocument& d) {
             // A line added with a height of 9 is stored with height 0; only its width of 300 is
             // kept.
             const auto& l = d.band("PageFooter1")->objects.back();
             return l->className() == "TbndLineView" && l->height == 0 && l->width == 300;
         }},
        {"add a picture",
         [](DesignDocument& d) {
             addObject(d, "PageHeader1", NewObject::Picture, QRectF(600, 10, 40, 20), pngFile());
         },
         [](const DesignDocument& d) {
             // The first picture in the template gets the name Picture1, and its stored bytes must
             // equal the file given.
             const auto* p = dynamic_cast<const report::TbndPictureView*>(
                 d.object({"PageHeader1", "Picture1"}));
             return p && p->picture == pngFile();
         }},
        {"delete", [&](DesignDocument& d) { deleteObjects(d, {company}); },
         [&](const DesignDocument& d) { return d.object(company) == nullptr; }},
        {"move by keys", [&](DesignDocument& d) { moveBy(d, {company}, QPointF(3.77953, 0)); },
         [&](const DesignDocument& d) { return d.object(company)->left == 7.55906 + 3.77953; }},
        {"resize", [&](DesignDocument& d) { resizeBy(d, {company}, QSizeF(-100, 2)); },
         [&](const DesignDocument& d) { return d.object(company)->width == 661.41775 - 100; }},
        {"text with a field",
         [&](DesignDocument& d) {
             setObjectProperty(d, {company}, ObjectProperty::Text,
                               QStringLiteral("Usuário [DBLog.\"USUARIO\"]"));
         },
         [&](const DesignDocument& d) {
             // The text is kept as a list of lines; a single line containing a field reference
             // stays as one entry.
             return static_cast<const report::TbndMemoView*>(d.object(company))->memo ==
                    QStringList{QStringLiteral("Usuário [DBLog.\"USUARIO\"]")};
         }},
        {"font of two memos at once",
         [&](DesignDocument& d) {
             // Sets the font of both memos in one call. Only Memo10 is checked, and count 1 on the
             // undo stack below shows a single command.
             setObjectProperty(d, {date, time}, ObjectProperty::FontHeight, 16);
         },
         [&](const DesignDocument& d) {
             return static_cast<const report::TbndMemoView*>(d.object(time))->font.height == 16;
         }},
        {"align left",
         [&](DesignDocument& d) {
             // After left alignment, both memos share one left edge.
             align(d, {date, time}, Alignment::Left);
         },
         [&](const DesignDocument& d) { return d.object(time)->left == d.object(date)->left; }},
        {"same width",
         [&](DesignDocument& d) {
             equalSize(d, {date, time}, SameSize::Width);
         },
         [&](const DesignDocument& d) { return d.object(time)->width == d.object(date)->width; }},
        {"to the back", [&](DesignDocument& d) { sendToBack(d, {time}); },
         [](const DesignDocument& d) {
             // Sending to the back moves the object to the front of its band's list.
             return d.band("MasterData1")->objects.front()->name == "Memo10";
         }},
        {"band height",
         [](DesignDocument& d) { setBandProperty(d, "PageHeader1", BandProperty::Height, 120.0); },
         [](const DesignDocument& d) { return d.band("PageHeader1")->height == 120.0; }},
        {"group by user",
         [](DesignDocument& d) {
             setBandProperty(d, "GroupHeader1", BandProperty::Condition,
                             QStringLiteral("DBLog.\"USUARIO\""));
         },
         [](const DesignDocument& d) {
             // The condition is stored as the exact text given.
             return static_cast<const report::TbndGroupHeader*>(d.band("GroupHeader1"))
                        ->condition == "DBLog.\"USUARIO\"";
         }},
        {"landscape",
         [](DesignDocument& d) {
             setPageProperty(d, PageProperty::Orientation, int(report::Orientation::Landscape));
         },
         [](const DesignDocument& d) {
             // 297 mm less 22 + 10 mm of margins: the bands follow.
             return d.page().orientation == report::Orientation::Landscape &&
                    std::abs(d.band("MasterData1")->width - 265 * report::kScreenPixelsPerMm) <
                        1e-9;
         }},
        {"a data footer", [](DesignDocument& d) { addBand(d, BandKind::Footer); },
         [](const DesignDocument& d) { return d.band("Footer1") != nullptr; }},
        {"remove a band", [](DesignDocument& d) { removeBand(d, "GroupFooter1"); },
         [](const DesignDocument& d) { return d.band("GroupFooter1") == nullptr; }},
        {"band kind", [](DesignDocument& d) { setBandKind(d, "GroupFooter1", BandKind::Footer); },
         [](const DesignDocument& d) {
             // Changing the kind keeps the band's name.
             return d.band("GroupFooter1")->kind() == BandKind::Footer;
         }},
        {"copy and paste",
         [&](DesignDocument& d) {
             // Copies Memo1 and Memo9 and pastes them into the page footer with an offset of (0,
             // 0).
             pasteObjects(d, "PageFooter1", copyObjects(d, {company, date}), QPointF(0, 0));
         },
         [](const DesignDocument& d) {
             // Copies under new names, the originals where they were.
             const auto& objects = d.band("PageFooter1")->objects;
             return objects.size() >= 2 && objects.back()->name != "Memo9" &&
                    objects.back()->left == 3.77953 && d.object({"MasterData1", "Memo9"});
         }},
    };
    // Each case loads these same bytes. Loading leaves the undo stack empty, which is why exactly
    // one command is expected after each edit.
    const QByteArray original = document.save();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        document.load(original);
        c.edit(document);
        // When the edit did not take, the undo and redo checks are skipped, since they would only
        // repeat the failure.
        if (!c.done(document)) {
            ADD_FAILURE() << "not done";
            continue;
        }
        EXPECT_TRUE(document.modified());
        const QByteArray edited = document.save();
        // Each edit is one command, including the multi-object and band-reflowing ones.
        ASSERT_EQ(document.undoStack().count(), 1);
        document.undoStack().undo();
        EXPECT_EQ(document.save(), original);
        // Undoing back to the loaded state clears modified.
        EXPECT_FALSE(document.modified());
        document.undoStack().redo();
        EXPECT_EQ(document.save(), edited);
        // The redone document must satisfy the predicate again, as well as match the edited bytes.
        EXPECT_TRUE(c.done(document));
    }
}

TEST_F(DesignModelTest, AChainOfEditsUndoesStepByStep) {
    const QByteArray original = document.save();
    const ObjectRef memo =
        addObject(document, "PageHeader1", NewObject::Memo, QRectF(10, 60, 80, 16));
    for (int i = 0; i < 3; ++i)
        moveBy(document, {memo}, QPointF(3.77953, 0));
    EXPECT_DOUBLE_EQ(document.object(memo)->left, 10 + 3 * 3.77953);
    // One add and three moves make four commands. Each move is separate, so undoing one takes the
    // left edge back by a single step.
    EXPECT_EQ(document.undoStack().count(), 4);
    document.undoStack().undo();
    EXPECT_DOUBLE_EQ(document.object(memo)->left, 10 + 2 * 3.77953);
    while (document.undoStack().canUndo())
        document.undoStack().undo();
    EXPECT_EQ(document.save(), original);
    // An edit that changes nothing is no command.
    moveBy(document, {{"PageHeader1", "Memo1"}}, QPointF(0, 0));
    // Undoing every command keeps all four for redo at index 0. A zero move pushes nothing, so the
    // redo history survives.
    EXPECT_EQ(document.undoStack().count(), 4);
    EXPECT_EQ(document.undoStack().index(), 0);
}

TEST_F(DesignModelTest, ObjectsStayInsideTheirBand) {
    const ObjectRef company{"PageHeader1", "Memo1"};
    // Clamped to the band's top-left corner instead of going negative.
    moveBy(document, {company}, QPointF(-50, -50)); // past the top-left corner
    EXPECT_EQ(rect("PageHeader1", "Memo1").topLeft(), QPointF(0, 0));
    moveBy(document, {company}, QPointF(500, 0)); // past the right edge
    // The right edge stops at 672.75634, the band's right side.
    EXPECT_DOUBLE_EQ(rect("PageHeader1", "Memo1").right(), 672.75634);
    resizeBy(document, {company}, QSizeF(-1000, -1000));
    // Shrinking stops at 1 by 1.
    EXPECT_EQ(rect("PageHeader1", "Memo1").size(), QSizeF(1, 1));
}

TEST_F(DesignModelTest, SnappingAndAlignment) {
    const double mm = 3.77953;
    // Rounds to the nearest multiple of the step. 5.1 divided by 3.77953 is about 1.35, which
    // gives one step; 6.0 is about 1.59 steps, which gives two.
    EXPECT_DOUBLE_EQ(snapped(5.1, mm), mm);
    EXPECT_DOUBLE_EQ(snapped(6.0, mm), 2 * mm);
    // Each edge goes to the nearest multiple of 4: left and top 1 go to 0, right and bottom 11 go
    // to 12, which makes the size 12.
    EXPECT_EQ(snapped(QRectF(1, 1, 10, 10), 4), QRectF(0, 0, 12, 12));
    // A step of 0 turns snapping off and returns the value unchanged.
    EXPECT_EQ(snapped(7.3, 0), 7.3); // no grid

    const std::vector<ObjectRef> row{
        {"MasterData1", "Memo9"}, {"MasterData1", "Memo10"}, {"MasterData1", "DBLogLOG"}};
    // After each call, every object's edge or centre matches Memo9's.
    align(document, row, Alignment::Right);
    EXPECT_DOUBLE_EQ(rect("MasterData1", "Memo10").right(), rect("MasterData1", "Memo9").right());
    align(document, row, Alignment::VerticalCentre);
    EXPECT_DOUBLE_EQ(rect("MasterData1", "DBLogLOG").center().y(),
                     rect("MasterData1", "Memo9").center().y());
    equalSize(document, row, SameSize::Both);
    EXPECT_EQ(rect("MasterData1", "DBLogLOG").size(), rect("MasterData1", "Memo9").size());
    // Three calls over three objects each give three commands.
    EXPECT_EQ(document.undoStack().count(), 3);
}

TEST_F(DesignModelTest, BandHeightLimits) {
    // The master data band's lowest object ends at 18.89765 + 15.11812.
    EXPECT_NEAR(minimumBandHeight(*document.band("MasterData1")), 34.01577, 1e-9);
    // The upper bound is the paper's 297 mm less 10 and 10 mm of margins, in screen pixels.
    EXPECT_NEAR(maximumBandHeight(document), (297 - 10 - 10) * report::kScreenPixelsPerMm, 1e-9);
    // 30 falls below the minimum of 34.01577 and 2000 above the maximum, so both are refused. The
    // exact minimum is accepted.
    EXPECT_THROW(setBandProperty(document, "MasterData1", BandProperty::Height, 30.0), EditRefused);
    EXPECT_THROW(setBandProperty(document, "MasterData1", BandProperty::Height, 2000.0),
                 EditRefused);
    setBandProperty(document, "MasterData1", BandProperty::Height, 34.01577);
    EXPECT_EQ(document.band("MasterData1")->height, 34.01577);
}

// Values the engine cannot print never reach the template: the refusal names
// its field and the stack stays as it was.
TEST_F(DesignModelTest, RefusedValuesLeaveTheTemplateAlone) {
    const ObjectRef company{"PageHeader1", "Memo1"};
    struct Case {
        const char* what;
        std::function<void()> edit;
        QString field;
    };
    // Each case expects the label of the refused field, as the refusal reports it.
    const Case cases[] = {
        {"font not installed",
         [&] { setObjectProperty(document, {company}, ObjectProperty::FontName, "No Such Face"); },
         "Fonte"},
        {"font of no size",
         [&] { setObjectProperty(document, {company}, ObjectProperty::FontHeight, 0); },
         "Tamanho da fonte"},
        {"colour by another name",
         [&] { setObjectProperty(document, {company}, ObjectProperty::FontColor, "red"); },
         "Cor da fonte"},
        {"frame too wide",
         [&] { setObjectProperty(document, {company}, ObjectProperty::FrameWidth, 80.0); },
         "Espessura"},
        {"not a number",
         [&] { setObjectProperty(document, {company}, ObjectProperty::FrameWidth, "abc"); },
         "Espessura"},
        {"condition that does not read",
         [&] { setBandProperty(document, "GroupHeader1", BandProperty::Condition, "DBLog.\"X"); },
         "Condição"},
        {"condition over an unknown field",
         [&] {
             // The expression reads correctly, but NOME is not a field of the dataset.
             setBandProperty(document, "GroupHeader1", BandProperty::Condition, "DBLog.\"NOME\"");
         },
         "Condição"},
        {"margins that leave no room",
         [&] { setPageProperty(document, PageProperty::LeftMargin, 200.0); }, "Margem esquerda"},
        {"negative margin", [&] { setPageProperty(document, PageProperty::TopMargin, -1.0); },
         "Margem superior"},
        {"infinite paper", [&] { setPageProperty(document, PageProperty::PaperWidth, qInf()); },
         "Largura do papel"},
        {"a second page header", [&] { addBand(document, BandKind::PageHeader); }, "Tipo"},
        {"a picture that is not one",
         [&] {
             // Picture bytes are checked when they are added, so data the engine cannot read as a
             // picture is refused here.
             addObject(document, "PageHeader1", NewObject::Picture, QRectF(0, 0, 9, 9), "GIF89a");
         },
         "Figura"},
    };
    const QByteArray original = document.save();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.edit();
            ADD_FAILURE() << "accepted";
        } catch (const EditRefused& e) {
            EXPECT_EQ(e.field(), c.field) << e.message().toStdString();
            EXPECT_FALSE(e.message().isEmpty());
        }
        // A refusal leaves the saved bytes unchanged and pushes no command.
        EXPECT_EQ(document.save(), original);
        EXPECT_EQ(document.undoStack().count(), 0);
    }
}

TEST_F(DesignModelTest, FilesOpenSaveAndRefuseWithTheReadersLine) {
    QTemporaryDir dir;
    const QString path = dir.filePath("LogReport.xml");
    // Opened and saved without a change: the same bytes.
    document.saveFile(path);
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Saving an unedited document gives exactly the template's bytes.
    EXPECT_EQ(saved.readAll(), report::builtInLogReportTemplate());

    addObject(document, "PageHeader1", NewObject::Memo, QRectF(0, 60, 50, 15));
    EXPECT_TRUE(document.modified());
    document.saveFile(path);
    // Saving clears modified. Undoing after the save sets it again, because the file now holds the
    // memo.
    EXPECT_FALSE(document.modified());
    document.undoStack().undo();
    EXPECT_TRUE(document.modified()); // the file has the memo, the template not

    QFile bad(dir.filePath("bad.xml"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The unknown element is on the third line, and the message must carry that line number.
    bad.write("<?xml version=\"1.0\"?>\n<report format=\"1\">\n <pagee/>\n</report>\n");
    bad.close();
    const QByteArray before = document.save();
    try {
        document.loadFile(bad.fileName());
        ADD_FAILURE() << "accepted";
    } catch (const report::ReportError& e) {
        EXPECT_EQ(e.message(), "Template line 3: unknown element <pagee>");
    }
    // A failed load leaves the document exactly as it was before.
    EXPECT_EQ(document.save(), before);
}

TEST_F(DesignModelTest, FieldPickerOffersTheDatasetAndTheSystemVariables) {
    const QStringList fields = fieldChoices(document.report());
    EXPECT_EQ(fields.first(), "[DBLog.\"ID\"]");
    EXPECT_TRUE(fields.contains("[DBLog.\"USUARIO\"]"));
    // The picker lists eight dataset fields, with ID first.
    EXPECT_EQ(fields.size(), 8);
    EXPECT_TRUE(systemVariables().contains("[PAGE#]"));
    EXPECT_TRUE(systemVariables().contains("[TOTALPAGES#]"));
    EXPECT_TRUE(systemVariables().contains("[DATE]"));
}

TEST_F(DesignModelTest, BandsStackAsTheEngineOrdersThem) {
    QStringList names;
    for (const auto* band : document.bandsInOrder())
        names << band->name;
    // The bands in the order the engine lays them out, which is not the order they were created.
    EXPECT_EQ(names, (QStringList{"PageHeader1", "GroupHeader1", "MasterData1", "GroupFooter1",
                                  "PageFooter1"}));
    // addBand returns the new band's name. A new group header nests inside the existing one, just
    // above the data band.
    const QString group = addBand(document, BandKind::GroupHeader);
    names.clear();
    for (const auto* band : document.bandsInOrder())
        names << band->name;
    // The new group is the innermost: next to the data band.
    EXPECT_EQ(names.indexOf(group), names.indexOf("MasterData1") - 1);
}

} // namespace
} // namespace qir::designer
