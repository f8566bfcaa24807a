// A client library for the tests: every entry point the program resolves is
// handed on to the platform's client library, and the statement handles
// allocated and not yet dropped are counted, so that a test can see a
// handle that the program never frees.
#include <dlfcn.h>
#include <ibase.h>
#include <mutex>
#include <set>

namespace {

// Opens the platform's client library once, on first use, because a function-local static is
// initialised a single time even across threads. `RTLD_LOCAL` keeps its symbols out of the global
// lookup, so the `isc_*` names the program resolves still land on the definitions in this file.
void* realLibrary() {
    static void* const handle = dlopen("libfbclient.so.2", RTLD_NOW | RTLD_LOCAL);
    return handle;
}

// Looks up `name` in the real library and casts it to the function-pointer type `F`. The caller
// must pass the exact signature of that entry point.
template <typename F> F real(const char* name) {
    return reinterpret_cast<F>(dlsym(realLibrary(), name));
}

// Guards `live`, because allocation, freeing and the count can be called from different threads.
std::mutex liveMutex;
// Values of the statement handles that were allocated successfully and not yet dropped.
std::set<isc_stmt_handle> live;

} // namespace

// Defines an `extern "C"` function with the given name and signature. On its first call it
// resolves the same name in the real library, keeps that pointer in a static, and passes the
// arguments through unchanged. `params` and `args` both carry their own parentheses.
#define QIR_FORWARD(ret, name, params, args)                                                       \
    extern "C" ret name params {                                                                   \
        static const auto forward = real<ret(*) params>(#name);                                    \
        return forward args;                                                                       \
    }

// Exported with C linkage so that a test can find it by name. It returns how many handles are
// still in `live`, read under the lock.
extern "C" int qirlog_live_statements() {
    std::lock_guard lock(liveMutex);
    return int(live.size());
}

// Calls the real function first and records the handle it wrote through `statement` only when the
// status is 0, so a failed allocation is never counted. Since `live` is a set, the same handle
// value is held at most once.
extern "C" ISC_STATUS isc_dsql_allocate_statement(ISC_STATUS* status, isc_db_handle* db,
                                                  isc_stmt_handle* statement) {
    static const auto f = real<ISC_STATUS (*)(ISC_STATUS*, isc_db_handle*, isc_stmt_handle*)>(
        "isc_dsql_allocate_statement");
    const ISC_STATUS result = f(status, db, statement);
    if (result == 0) {
        std::lock_guard lock(liveMutex);
        live.insert(*statement);
    }
    return result;
}

extern "C" ISC_STATUS isc_dsql_free_statement(ISC_STATUS* status, isc_stmt_handle* statement,
                                              unsigned short option) {
    static const auto f = real<ISC_STATUS (*)(ISC_STATUS*, isc_stmt_handle*, unsigned short)>(
        "isc_dsql_free_statement");
    // Copied before the call because a successful drop can clear `*statement`, and the value read
    // afterwards would no longer match the one in `live`.
    const isc_stmt_handle freed = *statement;
    const ISC_STATUS result = f(status, statement, option);
    // Only `DSQL_drop` releases the statement. `DSQL_close` just closes its cursor, and the handle
    // stays allocated and counted. A failed free also leaves the handle counted.
    if (result == 0 && option == DSQL_drop) {
        std::lock_guard lock(liveMutex);
        live.erase(freed);
    }
    return result;
}

// The remaining entry points are forwarded unchanged. None of them touches `live`, so only
// allocate and free move the count.
QIR_FORWARD(ISC_STATUS, isc_attach_database,
            (ISC_STATUS * a, short b, const ISC_SCHAR* c, isc_db_handle* d, short e,
             const ISC_SCHAR* f),
            (a, b, c, d, e, f))
QIR_FORWARD(ISC_STATUS, isc_create_database,
            (ISC_STATUS * a, short b, const ISC_SCHAR* c, isc_db_handle* d, short e,
             const ISC_SCHAR* f, short g),
            (a, b, c, d, e, f, g))
QIR_FORWARD(ISC_STATUS, isc_detach_database, (ISC_STATUS * a, isc_db_handle* b), (a, b))
QIR_FORWARD(ISC_STATUS, isc_drop_database, (ISC_STATUS * a, isc_db_handle* b), (a, b))
QIR_FORWARD(ISC_STATUS, isc_start_multiple, (ISC_STATUS * a, isc_tr_handle* b, short c, void* d),
            (a, b, c, d))
QIR_FORWARD(ISC_STATUS, isc_commit_transaction, (ISC_STATUS * a, isc_tr_handle* b), (a, b))
QIR_FORWARD(ISC_STATUS, isc_rollback_transaction, (ISC_STATUS * a, isc_tr_handle* b), (a, b))
QIR_FORWARD(ISC_STATUS, isc_dsql_prepare,
            (ISC_STATUS * a, isc_tr_handle* b, isc_stmt_handle* c, unsigned short d,
             const ISC_SCHAR* e, unsigned short f, XSQLDA* g),
            (a, b, c, d, e, f, g))
QIR_FORWARD(ISC_STATUS, isc_dsql_describe,
            (ISC_STATUS * a, isc_stmt_handle* b, unsigned short c, XSQLDA* d), (a, b, c, d))
QIR_FORWARD(ISC_STATUS, isc_dsql_describe_bind,
            (ISC_STATUS * a, isc_stmt_handle* b, unsigned short c, XSQLDA* d), (a, b, c, d))
QIR_FORWARD(ISC_STATUS, isc_dsql_execute2,
            (ISC_STATUS * a, isc_tr_handle* b, isc_stmt_handle* c, unsigned short d,
             const XSQLDA* e, const XSQLDA* f),
            (a, b, c, d, e, f))
QIR_FORWARD(ISC_STATUS, isc_dsql_execute_immediate,
            (ISC_STATUS * a, isc_db_handle* b, isc_tr_handle* c, unsigned short d,
             const ISC_SCHAR* e, unsigned short f, const XSQLDA* g),
            (a, b, c, d, e, f, g))
QIR_FORWARD(ISC_STATUS, isc_dsql_fetch,
            (ISC_STATUS * a, isc_stmt_handle* b, unsigned short c, const XSQLDA* d), (a, b, c, d))
QIR_FORWARD(ISC_STATUS, isc_dsql_sql_info,
            (ISC_STATUS * a, isc_stmt_handle* b, short c, const ISC_SCHAR* d, short e,
             ISC_SCHAR* f),
            (a, b, c, d, e, f))
QIR_FORWARD(ISC_STATUS, isc_open_blob2,
            (ISC_STATUS * a, isc_db_handle* b, isc_tr_handle* c, isc_blob_handle* d, ISC_QUAD* e,
             ISC_USHORT f, const ISC_UCHAR* g),
            (a, b, c, d, e, f, g))
QIR_FORWARD(ISC_STATUS, isc_create_blob2,
            (ISC_STATUS * a, isc_db_handle* b, isc_tr_handle* c, isc_blob_handle* d, ISC_QUAD* e,
             short f, const ISC_SCHAR* g),
            (a, b, c, d, e, f, g))
QIR_FORWARD(ISC_STATUS, isc_get_segment,
            (ISC_STATUS * a, isc_blob_handle* b, unsigned short* c, unsigned short d, ISC_SCHAR* e),
            (a, b, c, d, e))
QIR_FORWARD(ISC_STATUS, isc_put_segment,
            (ISC_STATUS * a, isc_blob_handle* b, unsigned short c, const ISC_SCHAR* d),
            (a, b, c, d))
QIR_FORWARD(ISC_STATUS, isc_close_blob, (ISC_STATUS * a, isc_blob_handle* b), (a, b))
QIR_FORWARD(ISC_STATUS, isc_cancel_blob, (ISC_STATUS * a, isc_blob_handle* b), (a, b))
QIR_FORWARD(ISC_STATUS, isc_service_attach,
            (ISC_STATUS * a, unsigned short b, const ISC_SCHAR* c, isc_svc_handle* d,
             unsigned short e, const ISC_SCHAR* f),
            (a, b, c, d, e, f))
QIR_FORWARD(ISC_STATUS, isc_service_detach, (ISC_STATUS * a, isc_svc_handle* b), (a, b))
QIR_FORWARD(ISC_STATUS, isc_service_start,
            (ISC_STATUS * a, isc_svc_handle* b, isc_resv_handle* c, unsigned short d,
             const ISC_SCHAR* e),
            (a, b, c, d, e))
QIR_FORWARD(ISC_STATUS, isc_service_query,
            (ISC_STATUS * a, isc_svc_handle* b, isc_resv_handle* c, unsigned short d,
             const ISC_SCHAR* e, unsigned short f, const ISC_SCHAR* g, unsigned short h,
             ISC_SCHAR* i),
            (a, b, c, d, e, f, g, h, i))
QIR_FORWARD(ISC_STATUS, fb_cancel_operation, (ISC_STATUS * a, isc_db_handle* b, ISC_USHORT c),
            (a, b, c))
QIR_FORWARD(ISC_LONG, fb_interpret, (ISC_SCHAR * a, unsigned int b, const ISC_STATUS** c),
            (a, b, c))
QIR_FORWARD(ISC_LONG, isc_sqlcode, (const ISC_STATUS* a), (a))
