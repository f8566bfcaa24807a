/*
 * Loads the three button pictures of the configuration dialog by name from the shared picture
 * source, all at one 16-pixel size.
 */
#include "ui/config/DialogPictures.h"

#include "ui/Pictures.h"

namespace qir::ui::config {
namespace {

constexpr int kSize = 16;

} // namespace

QImage testConnectionPicture() {
    return picture(QStringLiteral("config/test-connection"), kSize);
}

QImage savePicture() {
    return picture(QStringLiteral("config/save"), kSize);
}

QImage closePicture() {
    return picture(QStringLiteral("config/close"), kSize);
}

} // namespace qir::ui::config
