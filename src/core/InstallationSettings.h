#pragma once

#include <QString>

namespace qir {

// Section QIR of qir.ini, as the resolver reads it: every key with its
// default for an absent key (a key present with an empty value stays empty).
struct InstallationSettings {
    QString ano;
    QString servidor;
    QString servidorTabDef;
    QString soServidor;
    QString soServidorTabDef;
    QString caminhoBaseDados;
    QString caminhoTabDef;
    QString diretorioServidor;
    QString diretorioSse;
    QString dllCon;
    QString portaCon;
    QString caminhoDllCon;

    // Reads the keys in the order the suite defines, from qir.ini in `dir`
    // (which ends in a separator). A missing file gives every default.
    static InstallationSettings read(const QString& dir);
};

// qir.ini's full name in `dir`.
QString qirIniPath(const QString& dir);

// DataCenter of section QIR: "0" when the file or the key is missing.
QString readDataCenter(const QString& dir);

} // namespace qir
