#pragma once

// Permissions stop an ordinary user but not root, as whom the tests run in
// CI. A case about a file the user may not write runs as root by running its
// own test program again, filtered to that case, as the unprivileged user
// `nobody` (setpriv):
//
//     TEST(Ini, UnwritableFolder) {
//         if (runAsUnprivilegedUser()) return; // ran (and judged) as nobody
//         ... the case itself, unprivileged ...
//     }
namespace qir::test {

// False when the process is not root: run the case here. As root, runs the
// current test as `nobody`, adds a failure with its output when that run
// fails or cannot start, and returns true.
bool runAsUnprivilegedUser();

} // namespace qir::test
