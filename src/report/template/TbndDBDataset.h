#pragma once

#include "report/template/ReportDataSource.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

// A report dataset over an application data set. Fields are known to the
// report by their aliases; `FieldAliases` has one "FIELD=ALIAS" line each.
namespace qir::report {

class TbndDBDataset {
public:
    QString name;
    QString userName;
    QString dataSource; // name of the application data link it reads
    QStringList fieldAliases;
    bool closeDataSource = false;
    bool bcdToCurrency = false;

    // Binds the data set for a run; nullptr raises the engine's
    // "DataSet %s is not connected to data".
    void initialize(ReportDataSource* source);
    void finalize();

    bool isInitialized() const { return source_ != nullptr; }
    void first();
    void next();
    void prior();
    bool eof() const;

    bool hasField(const QString& alias);
    bool isBlobField(const QString& alias);
    // REQUIRES: hasField(alias).
    QVariant value(const QString& alias);
    QString displayText(const QString& alias);
    FieldKind fieldKind(const QString& alias);

    // "Field not found: DBLog."X"" for a field the dataset does not have.
    QString fieldNotFoundText(const QString& alias) const;

private:
    void ensureOpen();
    QString fieldOf(const QString& alias);

    ReportDataSource* source_ = nullptr;
    bool opened_ = false;
    QHash<QString, QString> fieldByAlias_;
    QHash<QString, QString> fieldByAskedAlias_; // as fieldOf() was asked
};

} // namespace qir::report
