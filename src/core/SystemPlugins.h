#pragma once

namespace qir {

// Makes Qt load plugins (the platform, image formats, styles) from the
// system's plugin folder only, as Qt was built to find it: never from the
// executable's folder, nor from where a qt.conf beside it points. Call it
// before the application object is made.
void confinePluginsToSystemFolder();

} // namespace qir
