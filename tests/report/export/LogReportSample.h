#pragma once

#include "report/export/ExportDocument.h"

#include <QStringList>

// An in-memory document laid out like the log report: page header with the
// company name, title, date and the six filter lines; per entry the captions,
// the six fields and the (multi-line) log text; page footer with the company
// name and "Página: n de N".
namespace qir::exports::testing {

struct SampleEntry {
    QString date;
    QString time;
    QString user;
    QString action;
    QString table;
    QString module;
    QString log; // paragraphs separated by '\n'
};

// Entries with Portuguese accents; entry i has (i % 4) + 1 log paragraphs.
std::vector<SampleEntry> sampleEntries(int count);

MemoryExportDocument logReportDocument(const std::vector<SampleEntry>& entries);

// Every text the document shows for `entry`, for content checks.
QStringList entryTexts(const SampleEntry& entry);

} // namespace qir::exports::testing
