#pragma once

#include <QByteArray>
#include <QDate>
#include <optional>
#include <random>

namespace qir {

// One made-up log entry. Texts are Windows-1252 bytes, as the suite writes them.
struct SyntheticEntry {
    QByteArray usuario;
    QByteArray acao;
    std::optional<QByteArray> tabela; // none for logins, logouts and messages
    QByteArray log;
    QByteArray modulo;
    QDate date;
    int msecs = 0; // time of day
};

// Entries that look like a municipal administration suite's log: a few dozen
// users (accented names, one with an apostrophe), the nine actions in a
// realistic mix (many inserts and changes, few errors), a hundred table names
// (some of the full 31 characters), the suite's modules, and texts from one
// word to tens of kilobytes with line breaks and accents. The same seed gives
// the same entries.
class SyntheticLog {
public:
    explicit SyntheticLog(quint32 seed = 2016);

    // Entry `index` of `count`, dated so that the entries run in order from
    // `first` to `last`, on working hours.
    SyntheticEntry entry(qint64 index, qint64 count, QDate first, QDate last);

    static const QList<QByteArray>& users();
    static const QList<QByteArray>& tables();
    static const QList<QByteArray>& modules();

private:
    QByteArray logText(const QByteArray& acao, const std::optional<QByteArray>& tabela);
    QByteArray sentence();
    int pick(int n) { return int(random_() % quint32(n)); }

    std::mt19937 random_;
};

} // namespace qir
