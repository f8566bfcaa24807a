#include "ui/Fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace qir::ui {

QString interfaceFamily() {
    // Liberation Sans keeps Arial's widths, which sit close to the compact
    // faces of the design; DejaVu Sans is wider but always present.
    static const QString family = [] {
        const QStringList installed = QFontDatabase::families();
        for (const char* candidate : {"Liberation Sans", "Arimo", "DejaVu Sans"}) {
            const QString name = QString::fromLatin1(candidate);
            if (installed.contains(name))
                return name;
        }
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }();
    return family;
}

QFont interfaceFont(int pixelHeight, bool bold) {
    QFont font(interfaceFamily());
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

QFont buttonFont() {
    return interfaceFont(11, true);
}

} // namespace qir::ui
