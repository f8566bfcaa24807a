#pragma once

// The program's version, one for the viewer, qirlog-cli and the Debian
// package: the CMake project version, set in the top-level CMakeLists.txt.
namespace qir {

const char* programVersion();

} // namespace qir
