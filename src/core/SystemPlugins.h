#pragma once

namespace qir {

// Makes Qt load plugins (the platform, image formats, styles) from the
// system's plugin folder, as Qt was built to find it: a qt.conf beside the
// executable is never read (the program carries its own, which keeps Qt's
// folders). Call it before the application object is made.
void confinePluginsToSystemFolder();

// After the application object is made: plugins loaded from then on (image
// formats, print support) come from the system's plugin folder only, not
// from the executable's folder either.
void dropExecutableFolderFromPluginPaths();

} // namespace qir
