#include "data/LogSeeder.h"

#include "data/LogDatabase.h"
#include "data/SyntheticLog.h"
#include "data/fb/Attachment.h"
#include "data/fb/Cursor.h"
#include "data/fb/DayNumber.h"
#include "data/fb/NamedParameters.h"
#include "data/fb/Statement.h"

namespace qir {
namespace {

// An earlier program that switched TBI_LOG off to date its entries and was
// killed left the log unable to number the suite's own entries: switch it
// on again (the seeder itself never switches it off).
void ensureNumberingTriggerActive(fb::Attachment& a) {
    auto cursor = a.openCursor(QStringLiteral("SELECT COALESCE(RDB$TRIGGER_INACTIVE, 0) FROM "
                                              "RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'TBI_LOG'"));
    const bool inactive = cursor->fetch() && cursor->toInt64(0) != 0;
    cursor.reset();
    if (inactive)
        a.execute(QStringLiteral("ALTER TRIGGER TBI_LOG ACTIVE"));
}

// Entries per statement when the seeder dates them: one round trip to the
// server inserts this many.
constexpr int kRowsPerBlock = 32;
// Texts travel inside the statement's message up to this total per block;
// the rest go as blobs of their own.
constexpr qsizetype kInlineTextBudget = 48 * 1024;
constexpr int kColumnsPerRow = 7;

// Each entry goes in through the triggers, numbered and stamped as the
// suite's own insert is, and then gets its date and time in the same
// transaction: the log never stops numbering entries, not even while a seed
// runs or after one was killed.
QString datedInsertBlock(int rows) {
    QStringList declarations;
    QStringList inserts;
    for (int r = 0; r < rows; ++r) {
        declarations << QStringLiteral(
                            "D%1 DATE = ?, H%1 TIME = ?, U%1 VARCHAR(30) = ?, A%1 VARCHAR(8) = ?, "
                            "T%1 VARCHAR(255) = ?, L%1 BLOB SUB_TYPE TEXT = ?, M%1 VARCHAR(50) = ?")
                            .arg(r);
        inserts << QStringLiteral("  INSERT INTO LOG (USUARIO, ACAO, TABELA, LOG, MODULO) "
                                  "VALUES (:U%1, :A%1, :T%1, :L%1, :M%1) RETURNING ID INTO :N;\n"
                                  "  UPDATE LOG SET DATA = :D%1, HORA = :H%1 WHERE ID = :N;")
                       .arg(r);
    }
    return QStringLiteral("EXECUTE BLOCK (") + declarations.join(QStringLiteral(", ")) +
           QStringLiteral(")\nAS\nDECLARE N DOUBLE PRECISION;\nBEGIN\n") +
           inserts.join(QLatin1Char('\n')) + QStringLiteral("\nEND");
}

void setOptionalText(fb::PreparedStatement& s, int index, const std::optional<QByteArray>& value) {
    if (value)
        s.setText(index, *value);
    else
        s.setNull(index);
}

// Inserts `entries` through one EXECUTE BLOCK (prepared for their number).
void insertDatedBlock(fb::PreparedStatement& block, fb::Transaction& transaction,
                      const std::vector<SyntheticEntry>& entries) {
    qsizetype inlineBytes = 0;
    for (size_t r = 0; r < entries.size(); ++r) {
        const SyntheticEntry& e = entries[r];
        const int base = int(r) * kColumnsPerRow;
        block.setDate(base, fb::toDayNumber(e.date));
        block.setTime(base + 1, e.msecs);
        block.setText(base + 2, e.usuario);
        block.setText(base + 3, e.acao);
        setOptionalText(block, base + 4, e.tabela);
        if (inlineBytes + e.log.size() <= kInlineTextBudget) {
            block.setText(base + 5, e.log);
            inlineBytes += e.log.size();
        } else {
            block.setTextBlob(base + 5, e.log);
        }
        block.setText(base + 6, e.modulo);
    }
    block.execute(transaction);
}

void bindText(fb::PreparedStatement& s, const fb::PositionalSql& sql, const char* name,
              const std::optional<QByteArray>& value) {
    for (int i : sql.positionsOf(QLatin1String(name))) {
        if (value)
            s.setText(i, *value);
        else
            s.setNull(i);
    }
}

} // namespace

qint64 seedLog(fb::Attachment& attachment, const SeedOptions& options) {
    if (options.count <= 0)
        return 0;
    ensureNumberingTriggerActive(attachment);

    const fb::PositionalSql sql = fb::toPositional(logInsertStatement());
    std::unique_ptr<fb::PreparedStatement> block;
    std::unique_ptr<fb::PreparedStatement> insert;
    if (options.spreadDates)
        block = attachment.prepare(datedInsertBlock(kRowsPerBlock));
    else
        insert = attachment.prepare(sql.sql);

    SyntheticLog log(options.randomSeed);
    std::vector<SyntheticEntry> pending;
    qint64 done = 0;
    while (done < options.count) {
        auto transaction = attachment.startTransaction();
        const qint64 end = std::min<qint64>(options.count, done + std::max(1, options.batchSize));
        while (done < end) {
            if (!options.spreadDates) {
                const SyntheticEntry e =
                    log.entry(done, options.count, options.firstDay, options.lastDay);
                bindText(*insert, sql, "USUARIO", e.usuario);
                bindText(*insert, sql, "ACAO", e.acao);
                bindText(*insert, sql, "TABELA", e.tabela);
                bindText(*insert, sql, "LOG", e.log);
                bindText(*insert, sql, "MODULO", e.modulo);
                insert->execute(*transaction);
                ++done;
                continue;
            }
            pending.clear();
            const qint64 rows = std::min<qint64>(kRowsPerBlock, end - done);
            for (qint64 r = 0; r < rows; ++r)
                pending.push_back(
                    log.entry(done + r, options.count, options.firstDay, options.lastDay));
            if (rows == kRowsPerBlock) {
                insertDatedBlock(*block, *transaction, pending);
            } else {
                auto last = attachment.prepare(datedInsertBlock(int(rows)), *transaction);
                insertDatedBlock(*last, *transaction, pending);
            }
            done += rows;
        }
        transaction->commit();
        if (options.progress)
            options.progress(done);
    }
    return done;
}

} // namespace qir
