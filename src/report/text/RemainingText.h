#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace qir::report {

// What is left of a memo's text while its band is split over pages: its
// paragraphs and a place in them, so that each page costs what it shows
// however long the text (the paragraphs are shared, never copied).
// The rest is paragraphs[paragraph] from `offset`, then the paragraphs up
// to `end`.
struct RemainingText {
    QStringList paragraphs;
    int paragraph = 0;
    qsizetype offset = 0;
    int end = 0;

    // The whole of a memo's text, split into its paragraphs.
    static RemainingText of(const QString& text);
    bool isEmpty() const { return paragraph >= end; }
    // Paragraph `p` (paragraph .. end-1) as far as it is left.
    QStringView paragraphView(int p) const;
    // The rest as a list of paragraphs (a copy).
    QStringList toParagraphs() const;
};

} // namespace qir::report
