#pragma once

#include <QString>
#include <ibase.h>
#include <memory>

namespace qir::fb {

// The entry points of the client library that the program calls. They are
// resolved at run time, so the program starts without the library and uses
// the one the installation names.
struct Api {
    decltype(&::isc_attach_database) attach_database = nullptr;
    decltype(&::isc_create_database) create_database = nullptr;
    decltype(&::isc_detach_database) detach_database = nullptr;
    decltype(&::isc_drop_database) drop_database = nullptr;
    decltype(&::isc_start_multiple) start_multiple = nullptr;
    decltype(&::isc_commit_transaction) commit_transaction = nullptr;
    decltype(&::isc_rollback_transaction) rollback_transaction = nullptr;
    decltype(&::isc_dsql_allocate_statement) dsql_allocate_statement = nullptr;
    decltype(&::isc_dsql_prepare) dsql_prepare = nullptr;
    decltype(&::isc_dsql_describe) dsql_describe = nullptr;
    decltype(&::isc_dsql_describe_bind) dsql_describe_bind = nullptr;
    decltype(&::isc_dsql_execute2) dsql_execute2 = nullptr;
    decltype(&::isc_dsql_execute_immediate) dsql_execute_immediate = nullptr;
    decltype(&::isc_dsql_fetch) dsql_fetch = nullptr;
    decltype(&::isc_dsql_free_statement) dsql_free_statement = nullptr;
    decltype(&::isc_dsql_sql_info) dsql_sql_info = nullptr;
    decltype(&::isc_open_blob2) open_blob2 = nullptr;
    decltype(&::isc_create_blob2) create_blob2 = nullptr;
    decltype(&::isc_get_segment) get_segment = nullptr;
    decltype(&::isc_put_segment) put_segment = nullptr;
    decltype(&::isc_close_blob) close_blob = nullptr;
    decltype(&::isc_cancel_blob) cancel_blob = nullptr;
    decltype(&::isc_service_attach) service_attach = nullptr;
    decltype(&::isc_service_detach) service_detach = nullptr;
    decltype(&::isc_service_start) service_start = nullptr;
    decltype(&::isc_service_query) service_query = nullptr;
    decltype(&::fb_cancel_operation) cancel_operation = nullptr;
    decltype(&::fb_interpret) interpret = nullptr;
    decltype(&::isc_sqlcode) sqlcode = nullptr;
};

// The loaded client library. Shared by every attachment, statement and
// service made through it, so it stays loaded while any of them lives.
class Client {
public:
    // The platform's own client library (found through the library search).
    static const char* platformLibraryName();

    // Loads the library at `path`. An empty path and a library name of the
    // other platform ("fbclient.dll", "gds32.dll", with or without a folder,
    // on Linux) mean the platform's library: the suite's settings name
    // Windows files. Any other path is the library to load; when it does not
    // exist, does not load or is no client library, qir::Error names it.
    static std::shared_ptr<const Client> load(const QString& path = {});

    const Api& api() const { return api_; }
    // The file actually loaded.
    const QString& fileName() const { return fileName_; }

    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

private:
    struct Library;
    Client(std::unique_ptr<Library> library, Api api);

    std::unique_ptr<Library> library_;
    Api api_;
    QString fileName_;
};

using ClientPtr = std::shared_ptr<const Client>;

} // namespace qir::fb
