/*
 * Reads section QIR of qir.ini in the given folder into InstallationSettings. Each key goes
 * through IniFile::readString with its own fallback, and DataCenter is read separately. The file
 * is read afresh for each key.
 */
#include "core/InstallationSettings.h"

#include "core/IniFile.h"

namespace qir {
namespace {
const QString kSection = QStringLiteral("QIR");
}

QString qirIniPath(const QString& dir) {
    return dir + QStringLiteral("qir.ini");
}

InstallationSettings InstallationSettings::read(const QString& dir) {
    const IniFile ini(qirIniPath(dir));
    const auto value = [&](const char* key, const QString& fallback) {
        return ini.readString(kSection, QString::fromLatin1(key), fallback);
    };
    InstallationSettings s;
    s.ano = value("Ano", {});
    s.servidor = value("Servidor", {});
    // The fallback is the Servidor value just read, so this read must follow it; a present but
    // empty ServidorTabDef stays empty instead of taking Servidor.
    s.servidorTabDef = value("ServidorTabDef", s.servidor);
    s.soServidor = value("SO_Servidor", QStringLiteral("WINDOWS"));
    s.soServidorTabDef = value("SO_ServidorTabDef", QStringLiteral("WINDOWS"));
    s.caminhoBaseDados = value("Caminho_Base_Dados", {});
    // Same order rule: an absent Caminho_TabDef takes Caminho_Base_Dados.
    s.caminhoTabDef = value("Caminho_TabDef", s.caminhoBaseDados);
    s.diretorioServidor = value("Diretorio_Servidor", {});
    s.diretorioSse = value("Diretorio_SSE", {});
    s.dllCon = value("DLLCON", QStringLiteral("fbclient.dll"));
    s.portaCon = value("PORTACON", QStringLiteral("3050"));
    s.caminhoDllCon =
        value("CaminhoDLLCON",
              QStringLiteral("C:\\Arquivos de programas\\Firebird\\Firebird_2_1\\bin\\"));
    return s;
}

QString readDataCenter(const QString& dir) {
    return IniFile(qirIniPath(dir))
        .readString(kSection, QStringLiteral("DataCenter"), QStringLiteral("0"));
}

} // namespace qir
