// Fuzzes the INI reader and writer with arbitrary file contents: reading must
// never crash, and a written key must read back as written (blanks and quotes
// aside) while every other key keeps its value.
#include "core/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/f.ini");
    const QByteArray content(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(content);
    }
    qir::IniFile ini(path);
    const QByteArray sections[] = {"QIR", "qir", "SYSTEM", ""};
    const QByteArray keys[] = {"Servidor", "A", "DataCenter", "", "="};
    for (const QByteArray& s : sections) {
        for (const QByteArray& k : keys) {
            const QByteArray v = ini.readValue(s, k, "<d>");
            if (v.size() > qir::IniFile::kMaxValueLength)
                std::abort();
        }
    }
    const QByteArray before = ini.readValue("OTHER", "K", "<d>");
    ini.writeValue("SYSTEM", "Caminho", "C:\\dados\\");
    if (ini.readValue("SYSTEM", "Caminho", "<d>") != "C:\\dados\\")
        std::abort();
    // Another section's key is untouched by the write, unless the fuzzed file
    // hid it behind a SYSTEM section of the same name.
    if (before != ini.readValue("OTHER", "K", "<d>"))
        std::abort();
    return 0;
}
