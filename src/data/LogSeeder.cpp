#include "data/LogSeeder.h"

#include "data/LogDatabase.h"
#include "data/SyntheticLog.h"
#include "data/fb/Attachment.h"
#include "data/fb/DayNumber.h"
#include "data/fb/NamedParameters.h"
#include "data/fb/Statement.h"

namespace qir {
namespace {

// TBI_LOG off while the guard lives. The trigger is switched on again when
// the seeding ends, whether it succeeded or not.
class NumberingTriggerOff {
public:
    explicit NumberingTriggerOff(fb::Attachment& a) : a_(a) {
        a_.execute(QStringLiteral("ALTER TRIGGER TBI_LOG INACTIVE"));
    }
    ~NumberingTriggerOff() {
        try {
            if (a_.isConnected())
                a_.execute(QStringLiteral("ALTER TRIGGER TBI_LOG ACTIVE"));
        } catch (const std::exception&) {
            // Reported by the next seed, which switches it on again too.
        }
    }
    NumberingTriggerOff(const NumberingTriggerOff&) = delete;
    NumberingTriggerOff& operator=(const NumberingTriggerOff&) = delete;

private:
    fb::Attachment& a_;
};

// What numbers the entries when TBI_LOG is off: the same generator, the
// same step.
const char kDatedInsert[] =
    "INSERT INTO LOG (ID, DATA, HORA, USUARIO, ACAO, TABELA, LOG, MODULO) "
    "VALUES (GEN_ID(GEN_LOG, 1), :DATA, :HORA, :USUARIO, :ACAO, :TABELA, :LOG, :MODULO)";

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
    std::optional<NumberingTriggerOff> triggerOff;
    if (options.spreadDates)
        triggerOff.emplace(attachment);

    const fb::PositionalSql sql = fb::toPositional(
        options.spreadDates ? QString::fromLatin1(kDatedInsert) : logInsertStatement());
    SyntheticLog log(options.randomSeed);
    qint64 done = 0;
    while (done < options.count) {
        auto transaction = attachment.startTransaction();
        auto insert = attachment.prepare(sql.sql, *transaction);
        const qint64 end = std::min<qint64>(options.count, done + std::max(1, options.batchSize));
        for (; done < end; ++done) {
            const SyntheticEntry e =
                log.entry(done, options.count, options.firstDay, options.lastDay);
            bindText(*insert, sql, "USUARIO", e.usuario);
            bindText(*insert, sql, "ACAO", e.acao);
            bindText(*insert, sql, "TABELA", e.tabela);
            bindText(*insert, sql, "LOG", e.log);
            bindText(*insert, sql, "MODULO", e.modulo);
            for (int i : sql.positionsOf(QStringLiteral("DATA")))
                insert->setDate(i, fb::toDayNumber(e.date));
            for (int i : sql.positionsOf(QStringLiteral("HORA")))
                insert->setTime(i, e.msecs);
            insert->execute(*transaction);
        }
        insert.reset();
        transaction->commit();
        if (options.progress)
            options.progress(done);
    }
    return done;
}

} // namespace qir
