// Fuzzes the path resolver over arbitrary qir.ini contents and codes. The
// first line of the input is the code; the rest is the file. Folder-creating
// codes only ever touch a private temporary folder: every path key is
// forced under it, so a fuzzed path cannot create folders elsewhere.
#include "core/Error.h"
#include "core/PathResolver.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

namespace {

QByteArray confine(QByteArray content, const QByteArray& root) {
    // Drop separators and dots from the fuzzed file, then prefix every value
    // of a path key with the private folder.
    content.replace('/', '_').replace('\\', '_').replace('.', '_');
    for (const char* key :
         {"Caminho_Base_Dados=", "Diretorio_Servidor=", "Diretorio_SSE=", "Caminho_TabDef="}) {
        content.replace(key, QByteArray(key) + root);
    }
    return content;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype eol = input.indexOf('\n');
    const QByteArray code = eol < 0 ? input : input.first(eol);
    const QByteArray root = (dir.path() + QStringLiteral("/")).toUtf8();
    const QByteArray content = confine(eol < 0 ? QByteArray() : input.mid(eol + 1), root);
    {
        QFile f(dir.path() + QStringLiteral("/qir.ini"));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(content);
    }
    try {
        qir::PathResolver(dir.path() + QStringLiteral("/"))
            .RetornaCaminho(QString::fromLatin1(code));
    } catch (const qir::Error&) {
        // Refusals (folder, year) are expected outcomes.
    }
    return 0;
}
