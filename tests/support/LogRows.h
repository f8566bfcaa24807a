#pragma once

#include "resultset/MemoryProvider.h"

#include <QByteArray>
#include <QDate>
#include <optional>
#include <vector>

// Rows shaped like the log table, for opening result sets on a
// MemoryProvider.
namespace qir::test {

// The eight columns of table LOG as the statement describes them.
std::vector<rs::FieldDescription> logFields();

// The table properties of the search statement on LOG.
std::vector<rs::TableProperty> logProperties();

// Column numbers (from 0) of the log columns.
enum LogColumn { kId, kData, kHora, kUsuario, kAcao, kTabela, kModulo, kLog };

struct LogRow {
    // Columns left out are null.
    LogRow(double id_ = 0, std::optional<QDate> data_ = {}, std::optional<QTime> hora_ = {},
           std::optional<QByteArray> usuario_ = {}, std::optional<QByteArray> acao_ = {},
           std::optional<QByteArray> tabela_ = {}, std::optional<QByteArray> modulo_ = {},
           std::optional<QByteArray> log_ = {})
        : id(id_), data(data_), hora(hora_), usuario(std::move(usuario_)), acao(std::move(acao_)),
          tabela(std::move(tabela_)), modulo(std::move(modulo_)), log(std::move(log_)) {}

    double id = 0;
    std::optional<QDate> data;
    std::optional<QTime> hora;
    std::optional<QByteArray> usuario;
    std::optional<QByteArray> acao;
    std::optional<QByteArray> tabela;
    std::optional<QByteArray> modulo;
    std::optional<QByteArray> log;

    std::vector<rs::FieldValue> values() const;
};

// A text value from Latin-1 source text: "é" becomes the single byte 0xE9,
// as the connection's Windows-1252 delivers it.
QByteArray cp(const char* utf8);

rs::MemoryProvider logProvider(const std::vector<LogRow>& rows);

// Text of a FieldValue holding a text (fails the test otherwise).
QByteArray textOf(const rs::FieldValue& value);

} // namespace qir::test
