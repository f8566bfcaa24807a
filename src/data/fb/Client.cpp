#include "data/fb/Client.h"

#include "core/Error.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <climits>
#include <cstdlib>
#include <functional>
#include <mutex>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace qir::fb {

struct Client::Library {
    QLibrary lib;
};

namespace {

// The suite's settings are written for the other platform too (Windows
// paths with either separator in qir.ini); such a name stands for this
// platform's own library.
bool isOtherPlatformLibraryName(const QString& path) {
    const QString name = path.section(QLatin1Char('\\'), -1).section(QLatin1Char('/'), -1);
#ifdef Q_OS_WIN
    return name.endsWith(QLatin1String(".so"), Qt::CaseInsensitive) ||
           name.contains(QLatin1String(".so."), Qt::CaseInsensitive) ||
           name.endsWith(QLatin1String(".dylib"), Qt::CaseInsensitive);
#else
    return name.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive);
#endif
}

// A name without a folder is looked up by the platform's library search;
// a path with one must name an existing file.
bool namesAFolder(const QString& path) {
    return path.contains(QLatin1Char('/')) || path.contains(QLatin1Char('\\'));
}

// A library named by its path runs with the rights of whoever loads it, the
// indexing job's account and every user of the installation: it is loaded
// only when nobody else can change it. The real path is checked, from the
// file up to the root: each part must belong to root or to this user and be
// closed to writes by anybody else. Returns the real path to load, or throws
// with the reason. A sticky folder such as /tmp may be on the way.
QString trustedLibraryPath(const QString& path, const std::function<Error(QString)>& refuse) {
#ifdef Q_OS_UNIX
    char real[PATH_MAX];
    if (!::realpath(QFile::encodeName(path).constData(), real))
        throw refuse(QStringLiteral("file not found"));
    const QString realPath = QFile::decodeName(real);
    QString part = realPath;
    for (;;) {
        struct stat st {};
        if (::stat(QFile::encodeName(part).constData(), &st) != 0)
            throw refuse(QStringLiteral("file not found"));
        if (part == realPath && !S_ISREG(st.st_mode))
            throw refuse(QStringLiteral("not a regular file"));
        // In a sticky folder (/tmp) nobody renames what another owns: the
        // part below it, checked already, stays in place.
        const bool othersWrite =
            (st.st_mode & (S_IWGRP | S_IWOTH)) && !(S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX));
        if ((st.st_uid != 0 && st.st_uid != ::geteuid()) || othersWrite)
            throw refuse(QStringLiteral("%1 may be changed by other users; a library is loaded "
                                        "only from a place that root alone may change")
                             .arg(part));
        if (part == QLatin1String("/"))
            break;
        part = QFileInfo(part).absolutePath();
    }
    return realPath;
#else
    if (!QFileInfo::exists(path))
        throw refuse(QStringLiteral("file not found"));
    return path;
#endif
}

template <typename F> bool resolveInto(QLibrary& lib, F& slot, const char* symbol) {
    slot = reinterpret_cast<F>(lib.resolve(symbol));
    return slot != nullptr;
}

bool resolveAll(QLibrary& lib, Api& a) {
    return resolveInto(lib, a.attach_database, "isc_attach_database") &&
           resolveInto(lib, a.create_database, "isc_create_database") &&
           resolveInto(lib, a.detach_database, "isc_detach_database") &&
           resolveInto(lib, a.drop_database, "isc_drop_database") &&
           resolveInto(lib, a.start_multiple, "isc_start_multiple") &&
           resolveInto(lib, a.commit_transaction, "isc_commit_transaction") &&
           resolveInto(lib, a.rollback_transaction, "isc_rollback_transaction") &&
           resolveInto(lib, a.dsql_allocate_statement, "isc_dsql_allocate_statement") &&
           resolveInto(lib, a.dsql_prepare, "isc_dsql_prepare") &&
           resolveInto(lib, a.dsql_describe, "isc_dsql_describe") &&
           resolveInto(lib, a.dsql_describe_bind, "isc_dsql_describe_bind") &&
           resolveInto(lib, a.dsql_execute2, "isc_dsql_execute2") &&
           resolveInto(lib, a.dsql_execute_immediate, "isc_dsql_execute_immediate") &&
           resolveInto(lib, a.dsql_fetch, "isc_dsql_fetch") &&
           resolveInto(lib, a.dsql_free_statement, "isc_dsql_free_statement") &&
           resolveInto(lib, a.dsql_sql_info, "isc_dsql_sql_info") &&
           resolveInto(lib, a.open_blob2, "isc_open_blob2") &&
           resolveInto(lib, a.create_blob2, "isc_create_blob2") &&
           resolveInto(lib, a.get_segment, "isc_get_segment") &&
           resolveInto(lib, a.put_segment, "isc_put_segment") &&
           resolveInto(lib, a.close_blob, "isc_close_blob") &&
           resolveInto(lib, a.cancel_blob, "isc_cancel_blob") &&
           resolveInto(lib, a.service_attach, "isc_service_attach") &&
           resolveInto(lib, a.service_detach, "isc_service_detach") &&
           resolveInto(lib, a.service_start, "isc_service_start") &&
           resolveInto(lib, a.service_query, "isc_service_query") &&
           resolveInto(lib, a.cancel_operation, "fb_cancel_operation") &&
           resolveInto(lib, a.interpret, "fb_interpret") &&
           resolveInto(lib, a.sqlcode, "isc_sqlcode");
}

} // namespace

const char* Client::platformLibraryName() {
#ifdef Q_OS_WIN
    return "fbclient.dll";
#else
    return "libfbclient.so.2";
#endif
}

Client::Client(std::unique_ptr<Library> library, Api api)
    : library_(std::move(library)), api_(api), fileName_(library_->lib.fileName()) {}

// The library stays loaded for the whole run: the client keeps threads and
// static state that do not survive being unloaded and loaded again.
Client::~Client() = default;

std::shared_ptr<const Client> Client::load(const QString& path) {
    // One Client per library file for the whole process: the data module
    // reloads the settings at every connect, and loading the same library
    // again must not build a second set of entry points.
    static std::mutex mutex;
    static QHash<QString, std::weak_ptr<const Client>> loaded;

    // An installation that names a library of this platform means that
    // one: quietly taking another client in its place would hide a broken
    // setting behind a different server protocol or version.
    const bool platformDefault = path.isEmpty() || isOtherPlatformLibraryName(path);
    QString candidate = platformDefault ? QString::fromLatin1(platformLibraryName()) : path;
    const std::function<Error(QString)> refuse = [&candidate](const QString& reason) {
        return Error(QStringLiteral("Cannot load the Firebird client library %1: %2")
                         .arg(candidate, reason));
    };
    // A bare name is the system's library, found by the platform's search
    // in the folders root keeps.
    if (!platformDefault && namesAFolder(candidate))
        candidate = trustedLibraryPath(candidate, refuse);

    std::lock_guard lock(mutex);
    if (auto existing = loaded[candidate].lock())
        return existing;
    auto library = std::make_unique<Library>();
    library->lib.setFileName(candidate);
    library->lib.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!library->lib.load())
        throw refuse(library->lib.errorString());
    Api api;
    if (!resolveAll(library->lib, api))
        throw refuse(QStringLiteral("not a Firebird client library"));
    std::shared_ptr<const Client> client(new Client(std::move(library), api));
    loaded[candidate] = client;
    return client;
}

} // namespace qir::fb
