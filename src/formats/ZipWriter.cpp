/*
 * Writes a zip archive onto a device in one forward pass, with deflated members whose sizes are
 * not known in advance. begin starts a member with a local header whose checksum and sizes are
 * zero. write hands each piece to a task run by deflating_, which updates the CRC-32 and feeds the
 * raw deflate stream. The next begin or finish closes the member with a data descriptor, and
 * finish then writes the central directory from the recorded members. Every byte goes through put,
 * which counts it so that offsets are known, and each public call first waits for the pending
 * piece.
 */
#include "formats/ZipWriter.h"

#include "core/AtomicFile.h"
#include "core/Clock.h"

#include <QDateTime>
#include <QIODevice>
#include <zlib.h>

namespace qir::exports {
namespace {

constexpr uint32_t kLocalHeader = 0x04034b50;
constexpr uint32_t kDataDescriptor = 0x08074b50;
constexpr uint32_t kDirectoryEntry = 0x02014b50;
constexpr uint32_t kDirectoryEnd = 0x06054b50;
constexpr uint16_t kVersion = 20; // 2.0: deflate
constexpr uint16_t kSizesFollowData = 0x0008;
constexpr uint16_t kDeflated = 8;
// Size of the output buffer that each deflate turn fills; whatever a turn produces is written to
// the device at once.
constexpr std::size_t kPackedChunk = 256 * 1024;

void put16(std::string& out, uint16_t value) {
    out += char(value & 0xff);
    out += char(value >> 8);
}

void put32(std::string& out, uint32_t value) {
    put16(out, uint16_t(value & 0xffff));
    put16(out, uint16_t(value >> 16));
}

} // namespace

// A raw deflate stream (no zlib header: zip keeps its own checksum).
class ZipWriter::Deflater {
public:
    Deflater() {
        // Negative window bits ask zlib for raw deflate, with no header or checksum of its own. It
        // uses the fastest level and the default memory level and strategy, and a failed init is
        // reported as bad_alloc.
        if (deflateInit2(&stream_, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
            Z_OK)
            throw std::bad_alloc();
    }
    ~Deflater() { deflateEnd(&stream_); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    z_stream& stream() { return stream_; }
    // deflateReset keeps the allocated state, so one Deflater serves every member.
    void reset() { deflateReset(&stream_); }

private:
    z_stream stream_{};
};

ZipWriter::ZipWriter(QIODevice& device, QString fileName)
    : device_(device), fileName_(std::move(fileName)), deflater_(std::make_unique<Deflater>()) {
    const QDateTime now = qir::clock().now();
    const QDate day = now.date();
    const QTime time = now.time();
    // One timestamp, taken once, goes into every header. DOS fields count years from 1980, so
    // earlier years clamp to 1980, and seconds are stored halved: 13:45:31 becomes hour 13, minute
    // 45 and 15 two-second units.
    dosDate_ = uint16_t((std::max(day.year(), 1980) - 1980) << 9 | day.month() << 5 | day.day());
    dosTime_ = uint16_t(time.hour() << 11 | time.minute() << 5 | time.second() / 2);
    packed_.reserve(kPackedChunk);
}

ZipWriter::~ZipWriter() = default;

uint32_t ZipWriter::checked(uint64_t value) const {
    // The headers written here hold 32-bit sizes and offsets, so any value above 0xffffffff stops
    // the file with an error instead of wrapping.
    if (value > 0xffffffffu)
        throwCannotCreate(fileName_,
                          QStringLiteral("The file would pass 4 GiB, the most it can hold"));
    return uint32_t(value);
}

void ZipWriter::put(QByteArrayView bytes) {
    writeWhole(device_, bytes, fileName_);
    // written_ is the running file offset from which member offsets and the directory position are
    // taken.
    written_ += uint64_t(bytes.size());
}

void ZipWriter::awaitPiece() {
    // At most one piece is pending. Waiting first keeps device writes in order and keeps piece_,
    // crc_ and the stream from being used twice at once.
    deflating_.wait(); // rethrows the piece's failure
}

void ZipWriter::begin(const char* name) {
    awaitPiece();
    // Starting a member ends the open one, so callers never end members themselves.
    if (open_)
        endMember();
    Member member;
    member.name = name;
    member.offset = checked(written_);
    std::string header;
    put32(header, kLocalHeader);
    put16(header, kVersion);
    // Bit 3 of the flags: the checksum and sizes are unknown while the header is written, and they
    // come in the data descriptor after the data.
    put16(header, kSizesFollowData);
    put16(header, kDeflated);
    put16(header, dosTime_);
    put16(header, dosDate_);
    put32(header, 0); // checksum and sizes: in the descriptor after the data
    put32(header, 0);
    put32(header, 0);
    put16(header, uint16_t(member.name.size()));
    put16(header, 0);
    header += member.name;
    put(QByteArrayView(header.data(), qsizetype(header.size())));
    members_.push_back(std::move(member));
    deflater_->reset();
    open_ = true;
    size_ = 0;
    packedSize_ = 0;
    // crc32_z with no data gives the starting checksum value.
    crc_ = uint32_t(crc32_z(0, nullptr, 0));
}

void ZipWriter::write(QByteArrayView bytes) {
    awaitPiece();
    // The bytes are copied, so the caller's buffer may change as soon as write returns. The copy
    // stays untouched until the task ends, since the next call waits first.
    piece_.assign(bytes.data(), std::size_t(bytes.size()));
    deflating_.run([this] {
        crc_ =
            uint32_t(crc32_z(crc_, reinterpret_cast<const Bytef*>(piece_.data()), piece_.size()));
        size_ += piece_.size();
        deflate(QByteArrayView(piece_.data(), qsizetype(piece_.size())), false);
    });
}

void ZipWriter::deflate(QByteArrayView bytes, bool last) {
    z_stream& stream = deflater_->stream();
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = uInt(bytes.size()); // callers write pieces far below 4 GiB
    packed_.resize(kPackedChunk);
    for (;;) {
        stream.next_out = reinterpret_cast<Bytef*>(packed_.data());
        stream.avail_out = uInt(packed_.size());
        const int result = ::deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
        const std::size_t made = packed_.size() - stream.avail_out;
        if (made > 0) {
            put(QByteArrayView(packed_.data(), qsizetype(made)));
            packedSize_ += made;
        }
        // Without Z_FINISH, the piece is done once all its input is consumed and the buffer was
        // not filled, since a full buffer may leave output waiting. With Z_FINISH, the loop runs
        // until zlib reports the end of the stream.
        if (last ? result == Z_STREAM_END : stream.avail_in == 0 && stream.avail_out != 0)
            break;
        if (result == Z_STREAM_ERROR)
            throwCannotCreate(fileName_, QStringLiteral("Compression failed"));
    }
}

void ZipWriter::endMember() {
    // Empty input with Z_FINISH drains what zlib still holds and closes the stream.
    deflate({}, true);
    open_ = false;
    // begin pushed this member last, so back() is the one being closed.
    Member& member = members_.back();
    member.crc = crc_;
    member.size = checked(size_);
    member.packedSize = checked(packedSize_);
    std::string descriptor;
    put32(descriptor, kDataDescriptor);
    put32(descriptor, member.crc);
    put32(descriptor, member.packedSize);
    put32(descriptor, member.size);
    put(QByteArrayView(descriptor.data(), qsizetype(descriptor.size())));
}

void ZipWriter::finish() {
    awaitPiece();
    if (open_)
        endMember();
    // The directory starts right after the last member's data descriptor.
    const uint32_t directoryOffset = checked(written_);
    std::string directory;
    for (const Member& member : members_) {
        put32(directory, kDirectoryEntry);
        put16(directory, kVersion); // made by: MS-DOS attributes, version 2.0
        put16(directory, kVersion);
        put16(directory, kSizesFollowData);
        put16(directory, kDeflated);
        put16(directory, dosTime_);
        put16(directory, dosDate_);
        put32(directory, member.crc);
        put32(directory, member.packedSize);
        put32(directory, member.size);
        put16(directory, uint16_t(member.name.size()));
        put16(directory, 0); // extra field
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        put32(directory, 0); // external attributes
        put32(directory, member.offset);
        directory += member.name;
    }
    // Measured before the end record is appended, so the stored size covers only the entries.
    const uint32_t directorySize = checked(directory.size());
    put32(directory, kDirectoryEnd);
    put16(directory, 0);
    put16(directory, 0);
    // The entry count on this disk and the total, both the full member count.
    put16(directory, uint16_t(members_.size()));
    put16(directory, uint16_t(members_.size()));
    put32(directory, directorySize);
    put32(directory, directoryOffset);
    put16(directory, 0);
    put(QByteArrayView(directory.data(), qsizetype(directory.size())));
    // Throws when the file as written, end record included, has gone past what 32-bit offsets
    // reach.
    checked(written_);
}

} // namespace qir::exports
