/*
 * Gives the whole application the Fusion style when it can be created and the style's standard
 * palette recoloured: button face for windows and buttons, black text on white bases, and the
 * highlight colour.
 */
#include "ui/Skin.h"

#include "ui/Fonts.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace qir::ui {

void applySkin(QApplication& app) {
    // If Fusion cannot be created, the current style stays and its palette is used.
    if (QStyle* flat = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(flat);

    QPalette palette = app.style()->standardPalette();
    for (const auto role : {QPalette::Window, QPalette::Button})
        palette.setColor(role, colors::buttonFace);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::ButtonText, Qt::black);
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::Highlight, colors::highlight);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Disabled, QPalette::Base, colors::buttonFace);
    app.setPalette(palette);

    app.setFont(interfaceFont(11));
}

} // namespace qir::ui
