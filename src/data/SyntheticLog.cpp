/*
 * Generates reproducible made-up log entries from one Mersenne Twister seeded at construction.
 * entry picks an action by weight, then a user and a module, and a table for actions other than
 * logins, logouts and messages; it builds the text through logText and sentence and takes the date
 * and time from the entry's position in the run. Every choice draws from the same generator, so an
 * entry depends on the seed and on all earlier calls, not only on its index.
 */
#include "data/SyntheticLog.h"

#include "core/Windows1252.h"

#include <QStringList>
#include <array>

namespace qir {
namespace {

// Each text becomes Windows-1252 bytes, as the suite writes them.
QList<QByteArray> toBytes(const QStringList& texts) {
    QList<QByteArray> out;
    for (const QString& t : texts)
        out << cp1252::fromUnicode(t);
    return out;
}

// The weights are percentage points: the nine weights sum to 100, matching pick(100) in entry.
struct WeightedAction {
    const char* code;
    int weight;
};

// Inserts and changes dominate a working day; errors are rare.
constexpr std::array<WeightedAction, 9> kActions = {{
    {"INCLUIU", 30},
    {"ALTEROU", 32},
    {"EXCLUIU", 7},
    {"EXECUTOU", 6},
    {"ENTROU", 10},
    {"SAIU", 9},
    {"SQL", 3},
    {"ERRO", 1},
    {"MSG", 2},
}};

// Built once and split on single spaces, so every word, hyphenated or not, is one entry.
const QStringList& words() {
    static const QStringList w =
        QString::fromUtf8(
            "lançamento cálculo exercício contribuinte imóvel inscrição municipal alíquota valor "
            "venal "
            "parcela vencimento guia boleto dívida ativa certidão negativa protocolo processo "
            "servidor "
            "folha pagamento férias décimo terceiro empenho liquidação ordem fornecedor licitação "
            "contrato aditivo almoxarifado requisição patrimônio tombamento secretaria saúde "
            "educação "
            "obras iluminação pública coleta lixo alvará funcionamento vigilância sanitária "
            "habite-se "
            "retificação cancelamento estorno reabertura conferência homologação publicação diário "
            "oficial ação ônibus área núcleo família benefício atenção às série código número")
            .split(QLatin1Char(' '));
    return w;
}

} // namespace

SyntheticLog::SyntheticLog(quint32 seed) : random_(seed) {}

const QList<QByteArray>& SyntheticLog::users() {
    static const QList<QByteArray> u = toBytes({
        "ADMIN",       "SUPERVISOR",  "JOAO",
        "JOÃO CARLOS", "MARIA",       "MARIA DA CONCEIÇÃO",
        "JOSÉ",        "ANTÔNIO",     "FRANCISCO",
        "ANA PAULA",   "LUCIANA",     "MÁRCIA",
        "PAULO",       "CARLOS",      "SEBASTIÃO",
        "RAIMUNDA",    "JOANA D'ARC", "LUÍS FERNANDO",
        "FÁTIMA",      "CÉLIA",       "GERALDO",
        "RITA",        "SÔNIA",       "VÂNIA",
        "TESOURARIA",  "PROTOCOLO",   "FISCAL01",
        "FISCAL02",    "CONTADOR",    "RH",
        "ESTAGIÁRIO",  "INÊS",        "CONCEIÇÃO APARECIDA SANTOS",
        "ÂNGELA",      "OTÁVIO",      "ÚRSULA",
    });
    return u;
}

const QList<QByteArray>& SyntheticLog::tables() {
    // The lambda runs once, on the first call.
    static const QList<QByteArray> t = [] {
        const QStringList stems = {
            "CONTRIBUINTES",
            "IMOVEIS",
            "IPTU_LANCAMENTOS",
            "ISS_LANCAMENTOS",
            "DIVIDA_ATIVA",
            "PARCELAMENTOS",
            "GUIAS",
            "BAIXAS",
            "CERTIDOES",
            "ALVARAS",
            "PROTOCOLOS",
            "PROCESSOS",
            "SERVIDORES",
            "FOLHA",
            "EVENTOS_FOLHA",
            "FERIAS",
            "EMPENHOS",
            "LIQUIDACOES",
            "PAGAMENTOS",
            "FORNECEDORES",
            "LICITACOES",
            "CONTRATOS",
            "MATERIAIS",
            "REQUISICOES",
            "BENS_PATRIMONIAIS",
        };
        const QStringList suffixes = {"", "_HIST", "_ITENS", "_PARAMETROS"};
        QList<QByteArray> out;
        // The suffix loop is outside, so index = suffix position * 25 + stem position: 4 * 25 =
        // 100 names, each cut to 31 characters.
        for (const QString& suffix : suffixes)
            for (const QString& stem : stems)
                out << (stem + suffix).left(31).toLatin1();
        // The server's identifier length, exactly.
        out[10] = "PROTOCOLOS_TRAMITACOES_INTERNAS";
        out[40] = "LANCAMENTOS_CONTABEIS_ESTORNADO";
        out[70] = "VALORES_VENAIS_PLANTA_GENERICAS";
        return out;
    }();
    return t;
}

const QList<QByteArray>& SyntheticLog::modules() {
    static const QList<QByteArray> m = toBytes({
        "TRIBUTOS",
        "CONTABILIDADE",
        "FOLHA DE PAGAMENTO",
        "PROTOCOLO",
        "ALMOXARIFADO",
        "PATRIMÔNIO",
        "COMPRAS E LICITAÇÕES",
        "TESOURARIA",
        "NOTA FISCAL ELETRÔNICA",
        "SAÚDE",
        "EDUCAÇÃO",
        "RECURSOS HUMANOS",
    });
    return m;
}

QByteArray SyntheticLog::sentence() {
    const QStringList& w = words();
    // Between 4 and 17 words.
    const int n = 4 + pick(14);
    QString s;
    for (int i = 0; i < n; ++i) {
        if (i)
            s += QLatin1Char(' ');
        s += w[pick(int(w.size()))];
    }
    // n is at least 4, so s is never empty here.
    s[0] = s[0].toUpper();
    // The full stop is appended after the conversion.
    return cp1252::fromUnicode(s) + '.';
}

QByteArray SyntheticLog::logText(const QByteArray& acao, const std::optional<QByteArray>& tabela) {
    // kind runs from 0 to 999: below 80 (8%) the text is one word, 80 to 599 (52%) an optional
    // head and one sentence, and the rest several lines.
    const int kind = pick(1000);
    if (kind < 80)
        return acao == "ENTROU" ? QByteArray("Login") : QByteArray("OK"); // one word
    QByteArray head;
    // The head exists only when a table was chosen; its code is 1 to 99999 and it ends with CRLF.
    if (tabela)
        head = acao + " " + *tabela + " codigo=" + QByteArray::number(1 + pick(99999)) + "\r\n";
    if (kind < 600)
        return head + sentence();
    // Several lines, as the suite records field changes; a few run to many
    // kilobytes (dumped statements and error traces), some past 32 KB.
    const int lines = kind < 970 ? 2 + pick(10) : kind < 998 ? 40 + pick(160) : 600 + pick(400);
    QByteArray text = head;
    for (int i = 0; i < lines; ++i) {
        text += "Campo " + QByteArray::number(i + 1) + ": " + sentence();
        if (i + 1 < lines)
            text += "\r\n";
    }
    return text;
}

SyntheticEntry SyntheticLog::entry(qint64 index, qint64 count, QDate first, QDate last) {
    SyntheticEntry e;
    // Walks the weights, subtracting each. Example: roll 65 passes INCLUIU (65 - 30 = 35) and
    // ALTEROU (35 - 32 = 3), then 3 < 7 picks EXCLUIU. Since the weights sum to 100, the fallback
    // to the last code is never reached.
    int roll = pick(100);
    const char* acao = kActions.back().code;
    for (const auto& a : kActions) {
        if (roll < a.weight) {
            acao = a.code;
            break;
        }
        roll -= a.weight;
    }
    e.acao = acao;
    e.usuario = users()[pick(int(users().size()))];
    e.modulo = modules()[pick(int(modules().size()))];
    if (e.acao != "ENTROU" && e.acao != "SAIU" && e.acao != "MSG")
        e.tabela = tables()[pick(int(tables().size()))];
    e.log = logText(e.acao, e.tabela);

    // Spread evenly over the days, and over 07:00-19:00 within a day, so that
    // the entries' order is the order of their dates and times.
    const qint64 days = std::max<qint64>(1, first.daysTo(last) + 1);
    // position lies in [0, 1) for index below count.
    const double position = count > 0 ? double(index) / double(count) : 0.0;
    // Example: index 7 of 10 over 3 days gives position 0.7 and 2.1 day-units, so day 2; inDay is
    // 0.1, which is 07:00 plus 0.1 * 12 h = 08:12.
    const qint64 day = std::min<qint64>(days - 1, qint64(position * double(days)));
    const double inDay = position * double(days) - double(day);
    e.date = first.addDays(day);
    // inDay is below 1, so the time stays before 19:00.
    e.msecs = 7 * 3600 * 1000 + int(inDay * 12 * 3600 * 1000);
    return e;
}

} // namespace qir
