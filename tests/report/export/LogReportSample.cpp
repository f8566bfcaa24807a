/*
 * Builds an in-memory document laid out like the log report, for the export tests. Helpers place
 * memos and rules relative to the data area's top-left corner. One function fills each band, and
 * logReportDocument paginates the entries: it starts a new page, with its header, whenever the
 * captions or an entry's block would pass the footer's top edge. Footers are added only once every
 * page exists, so each can show the total page count. sampleEntries makes the same rows on every
 * call, cycling users and actions, so the files it feeds can be compared byte for byte.
 */
#include "LogReportSample.h"

#include <cmath>

namespace qir::exports::testing {
namespace {

constexpr double kLeft = 60.47248; // 16 mm margin
constexpr double kTop = 37.7953;   // 10 mm margin
// All sizes are pixels at 96 dpi; kDataHeight − kFooterHeight = 1024.25265 is the lowest y an
// entry block may reach.
constexpr double kBandWidth = 672.75634;
constexpr double kDataHeight = 1046.92981;
constexpr double kHeaderHeight = 98.26778;
constexpr double kFooterHeight = 22.67716;
constexpr double kCaptionHeight = 20.89765;
constexpr double kRuleHeight = 3.77953;

// x and y are relative to the data area; adding kLeft and kTop turns them into page coordinates,
// so a memo at x 3.77953 lands at 64.25201 px.
ExportObject memo(BandKind band, const QString& name, double x, double y, double w, double h,
                  const QString& text, int points, bool bold = false) {
    ExportObject o;
    o.kind = ObjectKind::Memo;
    o.band = band;
    o.name = name;
    o.rect = QRectF(kLeft + x, kTop + y, w, h);
    o.text = text;
    o.font.pointSize = points;
    o.font.bold = bold;
    return o;
}

// A zero-height rect makes a horizontal rule w pixels long.
ExportObject line(BandKind band, double x, double y, double w) {
    ExportObject o;
    o.kind = ObjectKind::Line;
    o.band = band;
    o.rect = QRectF(kLeft + x, kTop + y, w, 0);
    return o;
}

void addPageHeader(ExportPage& page) {
    const BandKind b = BandKind::PageHeader;
    auto& o = page.objects;
    o.push_back(memo(b, "Memo1", 7.55906, 7.55906, 661.41775, 18.89765,
                     QStringLiteral("Quintara Rizizizad Divud Software"), 12, true));
    o.push_back(memo(b, "lbNomeRelatorio", 7.87402, 34.01577, 517.92347, 16.063,
                     QStringLiteral("Visualizador de LOG"), 9, true));
    o.push_back(line(b, 0, 52.91342, kBandWidth));
    o.push_back(memo(b, "Memo2", 7.55906, 56.69295, 45.48222, 16.063, "Filtros", 8, true));
    o.push_back(memo(b, "MData", 60.47248, 56.69295, 158.86812, 16.063,
                     QStringLiteral("Data: 01/12/2016 à 09/12/2016"), 8, true));
    o.push_back(memo(b, "MHora", 222.99227, 56.69295, 105.9547, 16.063,
                     QStringLiteral("Hora:   :   à   :  "), 8, true));
    o.push_back(memo(b, "MUsuario", 336.37817, 56.69295, 185.32483, 16.063,
                     QStringLiteral("Usuário: "), 8, true));
    o.push_back(memo(b, "MAcao", 525.35467, 56.69295, 143.75, 16.063,
                     QStringLiteral("Ação: ALTEROU"), 8, true));
    o.push_back(memo(b, "MTabela", 60.47248, 79.37013, 158.86812, 16.063,
                     QStringLiteral("Tabela: "), 8, true));
    o.push_back(memo(b, "MLog", 222.99227, 79.37013, 446.1124, 16.063, QStringLiteral("Conteúdo: "),
                     8, true));
    o.push_back(line(b, 0, 98.26778, kBandWidth));
    ExportObject date = memo(b, "Memo22", 529.1342, 34.01577, 139.97047, 16.063,
                             QStringLiteral("09.12.2016"), 9, true);
    date.hAlign = HorizontalAlignment::Center;
    o.push_back(date);
}

void addCaptions(ExportPage& page, double y) {
    const BandKind b = BandKind::Header;
    auto& o = page.objects;
    o.push_back(memo(b, "Memo7", 3.77953, y + 2, 45.48222, 16.063, "Data", 8, true));
    o.push_back(memo(b, "Memo8", 90.70872, y + 2, 41.70269, 16.063, "Hora", 8, true));
    o.push_back(line(b, 0, y + 20.89765, 676.53587));
    o.push_back(
        memo(b, "Memo14", 158.74026, y + 2, 75.71846, 16.063, QStringLiteral("Usuário"), 8, true));
    o.push_back(
        memo(b, "Memo15", 272.12616, y + 2, 49.26175, 16.063, QStringLiteral("Ação"), 8, true));
    o.push_back(memo(b, "Memo18", 393.07112, y + 2, 49.26175, 16.063, "Tabela", 8, true));
    o.push_back(
        memo(b, "Memo19", 566.9295, y + 2, 49.26175, 16.063, QStringLiteral("Módulo"), 8, true));
}

// Counts paragraphs as newlines plus one, so an empty log still counts as one line.
int logLines(const SampleEntry& e) {
    return static_cast<int>(e.log.count(QLatin1Char('\n'))) + 1;
}

// 12.72 is the 8 pt line height. Three paragraphs give 12.72 × 3 + 2 = 40.16, rounded to 40; one
// gives 14.72 → 15, which the floor raises to 15.11812.
double logMemoHeight(const SampleEntry& e) {
    // One line per paragraph: the sample keeps paragraphs short enough.
    return std::max(15.11812, std::round(12.72 * logLines(e) + 2));
}

void addEntry(ExportPage& page, const SampleEntry& e, double y) {
    const BandKind b = BandKind::Data;
    auto& o = page.objects;
    const double h = 15.11812;
    o.push_back(memo(b, "Memo9", 3.77953, y, 83.27752, h, e.date, 8));
    o.push_back(memo(b, "Memo10", 90.70872, y, 64.25201, h, e.time, 8));
    o.push_back(memo(b, "Memo5", 158.74026, y, 109.60637, h, e.user, 8));
    o.push_back(memo(b, "Memo13", 272.12616, y, 117.16543, h, e.action, 8));
    o.push_back(memo(b, "Memo20", 393.07112, y, 170.07885, h, e.table, 8));
    o.push_back(memo(b, "Memo21", 566.9295, y, 102.04731, h, e.module, 8));
    // The 18.89765 offset must match the one logReportDocument adds to the block height, or
    // entries would overlap.
    o.push_back(memo(b, "DBLogLOG", 3.77953, y + 18.89765, 665.19728, logMemoHeight(e), e.log, 8));
}

void addPageFooter(ExportPage& page, int number, int total) {
    const BandKind b = BandKind::PageFooter;
    // Same y as the pagination limit, so no entry block reaches into the footer.
    const double y = kDataHeight - kFooterHeight;
    auto& o = page.objects;
    o.push_back(line(b, 0, y, kBandWidth));
    ExportObject company = memo(b, "Memo4", 3.77953, y + 3.77953, 521.57514, 15.11812,
                                QStringLiteral("Quintara Rizizizad Divud Software"), 8);
    company.font.italic = true;
    o.push_back(company);
    ExportObject counter = memo(b, "SysMemo1", 529.1342, y + 3.77953, 139.84261, 15.11812,
                                QStringLiteral("Página: %1 de %2").arg(number).arg(total), 8);
    counter.hAlign = HorizontalAlignment::Right;
    o.push_back(counter);
}

} // namespace

// Entry i = 5 gets date 06/12/2016, time 13:05:00, user "Usuário Padrão", action ALTEROU and 1 + 5
// % 4 = 2 paragraphs. Days wrap after 28 and hours run 08 to 17.
std::vector<SampleEntry> sampleEntries(int count) {
    static const char* const users[] = {"JOÃO", "Usuário Padrão", "MARIA", "ADMIN"};
    static const char* const actions[] = {"INCLUIU", "ALTEROU", "EXCLUIU", "EXECUTOU"};
    std::vector<SampleEntry> entries;
    for (int i = 0; i < count; ++i) {
        SampleEntry e;
        e.date = QStringLiteral("%1/12/2016").arg(1 + i % 28, 2, 10, QLatin1Char('0'));
        e.time = QStringLiteral("%1:%2:00")
                     .arg(8 + i % 10, 2, 10, QLatin1Char('0'))
                     .arg(i % 60, 2, 10, QLatin1Char('0'));
        // Users are decoded as UTF-8 because of their accents; the actions are plain ASCII, so
        // Latin-1 reads them the same.
        e.user = QString::fromUtf8(users[i % 4]);
        e.action = QString::fromLatin1(actions[i % 4]);
        e.table = QStringLiteral("CADASTRO_CONTRIBUINTE");
        e.module = QStringLiteral("Tributação");
        QStringList paragraphs;
        paragraphs << QStringLiteral("Registro %1: ação de manutenção concluída").arg(i + 1);
        for (int p = 1; p <= i % 4; ++p)
            paragraphs
                << QStringLiteral("Linha %1 do histórico; situação atualizada pelo usuário").arg(p);
        e.log = paragraphs.join(QLatin1Char('\n'));
        entries.push_back(e);
    }
    return entries;
}

QStringList entryTexts(const SampleEntry& entry) {
    // Each log paragraph is listed on its own because the layout shows each paragraph as a
    // separate line.
    QStringList texts{entry.date, entry.time, entry.user, entry.action, entry.table, entry.module};
    texts << entry.log.split(QLatin1Char('\n'));
    return texts;
}

MemoryExportDocument logReportDocument(const std::vector<SampleEntry>& entries) {
    // y tracks the next free position on the current page, starting under the page header.
    std::vector<ExportPage> pages(1);
    addPageHeader(pages.back());
    double y = kHeaderHeight;
    const double limit = kDataHeight - kFooterHeight;
    for (const SampleEntry& e : entries) {
        const double master = 18.89765 + logMemoHeight(e);
        // The captions alone do not fit, so a new page is begun before they are placed.
        if (y + kCaptionHeight > limit) {
            pages.emplace_back();
            addPageHeader(pages.back());
            y = kHeaderHeight;
        }
        addCaptions(pages.back(), y);
        y += kCaptionHeight;
        // The entry block does not fit under its captions. It moves to a fresh page without
        // repeating the captions, which stay at the foot of the previous page.
        if (y + master > limit) {
            pages.emplace_back();
            addPageHeader(pages.back());
            y = kHeaderHeight;
        }
        addEntry(pages.back(), e, y);
        y += master;
        // Each entry ends with a rule in the Footer band plus kRuleHeight of space before the next
        // captions.
        pages.back().objects.push_back(line(BandKind::Footer, 0, y, 676.53587));
        y += kRuleHeight;
    }
    MemoryExportDocument document;
    const int total = static_cast<int>(pages.size());
    // The total is known only after every entry is placed, so footers are added in a second pass.
    for (int i = 0; i < total; ++i) {
        addPageFooter(pages[static_cast<std::size_t>(i)], i + 1, total);
        document.addPage(std::move(pages[static_cast<std::size_t>(i)]));
    }
    // The first three fields are title, author and subject, in the order the PDF properties read
    // them back.
    document.setInfo({QStringLiteral("Visualizador de LOG"), QStringLiteral("Auditel"),
                      QStringLiteral("Log"), QString()});
    return document;
}

} // namespace qir::exports::testing
