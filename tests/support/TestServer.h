#pragma once

// The Firebird server that scripts/firebird.sh starts for tests and the demo.
namespace qir::test {

inline constexpr const char* kServerHost = "localhost";
inline constexpr const char* kServerPort = "3050";
inline constexpr const char* kSysdbaUser = "SYSDBA";
inline constexpr const char* kSysdbaPassword = "quillbark";
// A second administrator, so that a fixture can change SYSDBA's password
// and always put it back.
inline constexpr const char* kTestAdminUser = "QIRTESTADM";
inline constexpr const char* kTestAdminPassword = "qirtest";
// Folder writable by the server's user, where tests create databases.
inline constexpr const char* kDataRoot = "/var/lib/qirlog";

} // namespace qir::test
