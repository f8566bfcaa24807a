/*
 * Talks to the server's service manager through the client API. The constructor builds a service
 * parameter buffer and attaches, and the destructor detaches. Each administrative action is a
 * request buffer sent with start, followed by query, which drains the service's output. userNames
 * parses the tagged user list that query returns. Requests and answers are byte sequences of tag,
 * little-endian length and value.
 */
#include "data/fb/ServiceManager.h"

#include "core/Error.h"
#include "core/Windows1252.h"
#include "data/fb/Attachment.h"
#include "data/fb/DatabaseError.h"

namespace qir::fb {
namespace {

// Service parameter items: the attach takes one length byte, the user items
// of the actions two (little-endian).
void addShortItem(QByteArray& spb, char tag, const QByteArray& value) {
    // A value longer than 255 bytes is cut to 255 so its length fits the one length byte.
    const QByteArray v = value.left(255);
    spb.append(tag);
    spb.append(char(v.size()));
    spb.append(v);
}

void addLongItem(QByteArray& spb, char tag, const QByteArray& value) {
    spb.append(tag);
    // A 300-byte value (0x012C) writes the length bytes 0x2C then 0x01.
    spb.append(char(value.size() & 0xFF));
    spb.append(char((value.size() >> 8) & 0xFF));
    spb.append(value);
}

quint32 readLittleEndian(const char* p, int bytes) {
    quint32 v = 0;
    // Bytes 0x2C, 0x01 with bytes = 2 give 300.
    for (int i = 0; i < bytes; ++i)
        v |= quint32(static_cast<unsigned char>(p[i])) << (8 * i);
    return v;
}

// The largest answer one query can carry.
constexpr unsigned short kQueryBuffer = 65535;

} // namespace

ServiceManager::ServiceManager(ClientPtr client, const QString& service, const QString& user,
                               const QString& password, const QString& role,
                               bool throughLocalServer)
    : client_(std::move(client)) {
    QByteArray spb;
    // The buffer starts with the version tag and version, and every item after it is tag, length
    // and value.
    spb.append(char(isc_spb_version));
    spb.append(char(isc_spb_current_version));
    addShortItem(spb, isc_spb_user_name, cp1252::fromUnicode(user));
    addShortItem(spb, isc_spb_password, cp1252::fromUnicode(password));
    // With an empty role no role item is sent at all.
    if (!role.isEmpty())
        addShortItem(spb, isc_spb_sql_role_name, cp1252::fromUnicode(role));
    if (throughLocalServer)
        addShortItem(spb, isc_spb_config, QByteArray(kLocalServerProviders));
    // A server that takes the connection and never answers gives up in time.
    const quint32 timeout = quint32(defaultConnectTimeout());
    // The timeout item is a 4-byte little-endian number after its one-byte length.
    spb.append(char(isc_spb_connect_timeout));
    spb.append(char(4));
    for (int i = 0; i < 4; ++i)
        spb.append(char((timeout >> (8 * i)) & 0xFF));
    const QByteArray name = cp1252::fromUnicode(service);
    const Api& api = client_->api();
    Status status;
    api.service_attach(status.get(), static_cast<unsigned short>(name.size()), name.constData(),
                       &handle_, static_cast<unsigned short>(spb.size()), spb.constData());
    if (status.failed()) {
        // The handle is zeroed before the throw, so no half-set handle is kept.
        handle_ = 0;
        status.raise(api);
    }
}

ServiceManager::~ServiceManager() {
    try {
        detach();
    } catch (const Error&) {
        // The server went away: the handle is released anyway.
    }
}

void ServiceManager::detach() {
    if (!isAttached())
        return;
    Status status;
    client_->api().service_detach(status.get(), &handle_);
    // The handle is zeroed before the status check, so a failed detach is not attempted again by
    // the destructor.
    handle_ = 0;
    status.check(client_->api());
}

void ServiceManager::start(const QByteArray& request) {
    if (!isAttached())
        throw Error(QStringLiteral("The service manager is not attached"));
    Status status;
    // A failure to accept the request shows here. A failure of the action itself comes back
    // through query's output.
    client_->api().service_start(status.get(), &handle_, nullptr,
                                 static_cast<unsigned short>(request.size()), request.constData());
    status.check(client_->api());
}

QByteArray ServiceManager::query(char item) {
    const Api& api = client_->api();
    QByteArray data;
    QByteArray buffer(kQueryBuffer, '\0');
    for (;;) {
        Status status;
        api.service_query(status.get(), &handle_, nullptr, 0, nullptr, 1, &item, kQueryBuffer,
                          buffer.data());
        status.check(api);
        const char* p = buffer.constData();
        // An answer that does not start with the asked item, such as an end marker, means there is
        // nothing more to read.
        if (*p != item)
            break;
        // Each answer holds the item tag, a 2-byte length, then that many bytes of output, which
        // are appended to data.
        const int length = int(readLittleEndian(p + 1, 2));
        data.append(p + 3, length);
        if (length == 0)
            break; // the service has finished and said everything
        // A list that did not fit goes on in the next answer; other output
        // is read until the service has no more.
        if (p[3 + length] != isc_info_truncated && item != isc_info_svc_to_eof)
            break;
    }
    return data;
}

QStringList ServiceManager::userNames() {
    start(QByteArray(1, char(isc_action_svc_display_user)));
    const QByteArray data = query(isc_info_svc_get_users);
    QStringList names;
    // Each entry is a tag followed by either a 2-byte length and text, or a fixed 4-byte number.
    // Only user names are kept; any other tag stops the parse with an error.
    for (qsizetype i = 0; i < data.size();) {
        const char tag = data[i++];
        switch (tag) {
        case isc_spb_sec_username:
        case isc_spb_sec_firstname:
        case isc_spb_sec_middlename:
        case isc_spb_sec_lastname:
        case isc_spb_sec_groupname: {
            if (i + 2 > data.size())
                throw Error(QStringLiteral("Malformed user list from the service manager"));
            const int length = int(readLittleEndian(data.constData() + i, 2));
            i += 2;
            // Names are taken as the server sends them; first, middle, last and group names are
            // skipped over.
            if (tag == isc_spb_sec_username)
                names << cp1252::toUnicode(QByteArrayView(data.constData() + i, length));
            i += length;
            break;
        }
        case isc_spb_sec_userid:
        case isc_spb_sec_groupid:
        case isc_spb_sec_admin:
            i += 4;
            break;
        default:
            throw Error(QStringLiteral("Malformed user list from the service manager"));
        }
    }
    return names;
}

void ServiceManager::addUser(const QString& name, const QString& password) {
    QByteArray request(1, char(isc_action_svc_add_user));
    addLongItem(request, isc_spb_sec_username, cp1252::fromUnicode(name));
    addLongItem(request, isc_spb_sec_password, cp1252::fromUnicode(password));
    start(request);
    // Draining the output until the service reports nothing left is what makes a failed add
    // surface as an exception.
    query(isc_info_svc_to_eof);
}

void ServiceManager::deleteUser(const QString& name) {
    QByteArray request(1, char(isc_action_svc_delete_user));
    addLongItem(request, isc_spb_sec_username, cp1252::fromUnicode(name));
    start(request);
    query(isc_info_svc_to_eof);
}

} // namespace qir::fb
