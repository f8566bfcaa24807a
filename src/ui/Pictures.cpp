/*
 * Loads the program's SVG pictures from the compiled-in resource and renders them as images of the
 * requested size. Each entry point registers the resource first, so any of them may be the first
 * call.
 */
#include "ui/Pictures.h"

#include "core/Error.h"
#include "report/preview/SvgPicture.h"

#include <QFile>

// A static library's resources must be registered by name.
static void initPicturesResource() {
    Q_INIT_RESOURCE(ui_pictures);
}

namespace qir::ui {
namespace {

const QString kApplicationIcon = QStringLiteral(":/qirlog/ui/qirlog.svg");

} // namespace

QImage picture(const QString& name, int side) {
    initPicturesResource();
    return preview::renderSvgPicture(QStringLiteral(":/qirlog/ui/%1.svg").arg(name), side);
}

QByteArray applicationIconSvg() {
    initPicturesResource();
    QFile file(kApplicationIcon);
    // A missing icon raises an Error instead of returning empty bytes.
    if (!file.open(QIODevice::ReadOnly))
        throw Error(
            QStringLiteral("The picture \"%1\" is missing from the program").arg(kApplicationIcon));
    return file.readAll();
}

QImage applicationIcon(int side) {
    initPicturesResource();
    return preview::renderSvgPicture(kApplicationIcon, side);
}

} // namespace qir::ui
