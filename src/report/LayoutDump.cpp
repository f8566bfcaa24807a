#include "report/LayoutDump.h"

#include "report/MemoData.h"
#include "report/TbndPreviewPages.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace qir::report {

QJsonObject layoutDump(const TbndPreviewPages& pages) {
    const int total = pages.count();
    QJsonArray pageArray;
    for (int i = 0; i < total; ++i) {
        const auto page = pages.page(i);
        QJsonArray bands;
        for (const PreparedBand& b : page->bands) {
            QJsonArray objects;
            for (const PreparedObject& o : b.objects) {
                QString text = o.text;
                if (o.style >= 0 && pages.style(o.style).allowExpressions)
                    text = replacePageCountMacro(text, total);
                objects.append(QJsonObject{
                    {QStringLiteral("name"), o.name},
                    {QStringLiteral("class"), o.className},
                    {QStringLiteral("left"), o.left},
                    {QStringLiteral("top"), o.top},
                    {QStringLiteral("width"), o.width},
                    {QStringLiteral("height"), o.height},
                    {QStringLiteral("text"), text},
                });
            }
            bands.append(QJsonObject{
                {QStringLiteral("name"), b.name},
                {QStringLiteral("class"), b.className},
                {QStringLiteral("left"), b.left},
                {QStringLiteral("top"), b.top},
                {QStringLiteral("width"), b.width},
                {QStringLiteral("height"), b.height},
                {QStringLiteral("objects"), objects},
            });
        }
        pageArray.append(QJsonObject{{QStringLiteral("bands"), bands}});
    }
    return QJsonObject{{QStringLiteral("totalPages"), total}, {QStringLiteral("pages"), pageArray}};
}

QByteArray layoutDumpJson(const TbndPreviewPages& pages) {
    return QJsonDocument(layoutDump(pages)).toJson(QJsonDocument::Indented);
}

} // namespace qir::report
