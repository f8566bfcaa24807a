/*
 * Band edits of the design document: adding, removing and changing the kind of a band, plus the
 * Portuguese kind names. Each public edit checks its input first and throws EditRefused before
 * anything changes. It then makes its change inside `document.edit` under a label. The helpers map
 * a kind to its class name and name prefix, and choose a design `top` so that the new band stacks
 * in the place its kind takes.
 */
#include "designer/model/BandEdits.h"

#include "designer/model/EditRefused.h"
#include "designer/model/Properties.h"

namespace qir::designer {
namespace {

using report::BandKind;
using report::TbndBand;

// Page header, page footer and data band may appear at most once per page. Other kinds may repeat.
bool onlyOne(BandKind kind) {
    return kind == BandKind::PageHeader || kind == BandKind::PageFooter ||
           kind == BandKind::MasterData;
}

const char* classOf(BandKind kind) {
    switch (kind) {
    case BandKind::PageHeader:
        return "TbndPageHeader";
    case BandKind::PageFooter:
        return "TbndPageFooter";
    case BandKind::Header:
        return "TbndHeader";
    case BandKind::Footer:
        return "TbndFooter";
    case BandKind::MasterData:
        return "TbndMasterData";
    case BandKind::GroupHeader:
        return "TbndGroupHeader";
    case BandKind::GroupFooter:
        return "TbndGroupFooter";
    }
    // Reached only for a value outside the enum.
    return "TbndHeader";
}

QString prefixOf(BandKind kind) {
    // Drops the four-letter class prefix: "TbndGroupHeader" gives "GroupHeader", which
    // `uniqueName` then makes unique.
    return QString::fromLatin1(classOf(kind)).mid(4); // "PageHeader", ...
}

// The design top that puts a band of `kind` where the engine takes it:
// group headers and data headers above the data band's top, footers below.
double designTop(const DesignDocument& document, BandKind kind) {
    const TbndBand* data = document.page().bandOfKind(BandKind::MasterData);
    // Both extremes start at 0, not at the first band's top. With band tops 10, 40 and 80, lowest
    // stays 0, so a page header gets -1 and a page footer 81.
    double lowest = 0;
    double highest = 0;
    for (const auto& b : document.page().bands) {
        lowest = std::min(lowest, b->top);
        highest = std::max(highest, b->top);
    }
    // With no data band, bands are placed around 0.
    const double dataTop = data ? data->top : 0;
    switch (kind) {
    case BandKind::PageHeader:
        return lowest - 1;
    case BandKind::PageFooter:
        return highest + 1;
    case BandKind::GroupHeader: {
        // Above the data band and its header, below the groups already there:
        // a new group is the innermost.
        double top = dataTop - 0.5;
        for (const auto& b : document.page().bands) {
            if (b->kind() == BandKind::Header && b->top < dataTop)
                top = std::min(top, b->top - 0.5);
        }
        return top;
    }
    case BandKind::Header:
        return dataTop - 0.25;
    case BandKind::Footer:
        return dataTop + 0.25;
    case BandKind::GroupFooter:
        return dataTop + 0.5;
    case BandKind::MasterData:
        return highest + 1;
    }
    return highest + 1;
}

void refuseSecond(const DesignDocument& document, BandKind kind) {
    // The refusal is tied to the "Tipo" field.
    if (onlyOne(kind) && document.page().bandOfKind(kind))
        throw EditRefused(QStringLiteral("Tipo"),
                          QStringLiteral("A página já tem um(a) %1").arg(bandKindName(kind)));
}

} // namespace

QString bandKindName(BandKind kind) {
    switch (kind) {
    case BandKind::PageHeader:
        return QStringLiteral("Cabeçalho de página");
    case BandKind::PageFooter:
        return QStringLiteral("Rodapé de página");
    case BandKind::Header:
        return QStringLiteral("Cabeçalho");
    case BandKind::Footer:
        return QStringLiteral("Rodapé");
    case BandKind::MasterData:
        return QStringLiteral("Dados");
    case BandKind::GroupHeader:
        return QStringLiteral("Cabeçalho de grupo");
    case BandKind::GroupFooter:
        return QStringLiteral("Rodapé de grupo");
    }
    return {};
}

QString addBand(DesignDocument& document, BandKind kind, double height) {
    refuseSecond(document, kind);
    // Heights up to and including the document's maximum are accepted. Zero and negative heights
    // are refused before the band is created.
    if (height <= 0 || height > maximumBandHeight(document))
        throw EditRefused(
            fieldName(BandProperty::Height),
            QStringLiteral("Altura: de 1 a %1 pixels").arg(maximumBandHeight(document), 0, 'f', 2));
    auto band = report::createBand(QString::fromLatin1(classOf(kind)));
    band->name = document.uniqueName(prefixOf(kind));
    band->width = document.page().dataAreaWidth();
    band->height = height;
    band->top = designTop(document, kind);
    // A new data band reads from the report's first data set, if there is one.
    if (auto* data = dynamic_cast<report::TbndMasterData*>(band.get());
        data && !document.report().reportDataSets.isEmpty())
        data->dataSet = document.report().reportDataSets.front();
    if (auto* group = dynamic_cast<report::TbndGroupHeader*>(band.get())) {
        const auto* data = dynamic_cast<const report::TbndMasterData*>(
            document.page().bandOfKind(BandKind::MasterData));
        // A new group defaults to grouping on the data band's "ID" field, e.g. set LOG gives
        // LOG."ID". Without a data band or data set the condition stays unset.
        if (data && !data->dataSet.isEmpty())
            group->condition = data->dataSet + QStringLiteral(".\"ID\"");
    }
    // The name is copied out because `band` is moved into the page inside the edit.
    const QString name = band->name;
    document.edit(QStringLiteral("Inserir banda %1").arg(name),
                  [&](report::TbndReport&) { document.page().bands.push_back(std::move(band)); });
    return name;
}

void removeBand(DesignDocument& document, const QString& name) {
    document.edit(QStringLiteral("Excluir banda %1").arg(name), [&](report::TbndReport&) {
        // Every band of that name is removed. An unknown name removes nothing but still goes
        // through `edit`.
        std::erase_if(document.page().bands, [&](const auto& b) { return b->name == name; });
    });
}

void setBandKind(DesignDocument& document, const QString& name, BandKind kind,
                 const QString& condition) {
    TbndBand* old = document.band(name);
    // A missing band or an unchanged kind is a silent no-op.
    if (!old || old->kind() == kind)
        return;
    refuseSecond(document, kind);
    auto band = report::createBand(QString::fromLatin1(classOf(kind)));
    if (auto* group = dynamic_cast<report::TbndGroupHeader*>(band.get())) {
        if (condition.isEmpty())
            throw EditRefused(fieldName(BandProperty::Condition),
                              QStringLiteral("Condição: informe a expressão do grupo"));
        group->condition = condition;
    }
    if (auto* data = dynamic_cast<report::TbndMasterData*>(band.get());
        data && !document.report().reportDataSets.isEmpty())
        data->dataSet = document.report().reportDataSets.front();
    // The old band stays in the page until it is replaced at the end, so `designTop` still counts
    // its top. Its objects move to the new band, and the replacement destroys the old one.
    document.edit(QStringLiteral("Tipo da banda %1").arg(name), [&](report::TbndReport&) {
        band->name = old->name;
        band->left = old->left;
        band->width = old->width;
        band->height = old->height;
        band->visible = old->visible;
        band->stretched = old->stretched;
        band->allowSplit = old->allowSplit;
        band->startNewPage = old->startNewPage;
        band->keepTogether = old->keepTogether;
        band->objects = std::move(old->objects);
        band->top = designTop(document, kind);
        for (auto& b : document.page().bands) {
            if (b.get() == old) {
                b = std::move(band);
                break;
            }
        }
    });
}

} // namespace qir::designer
