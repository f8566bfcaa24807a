#pragma once

#include "core/Worker.h"

#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QIODevice;

namespace qir::exports {

// A zip archive written front to back onto a device that need not seek:
// each member's checksum and sizes follow its data, as the format allows
// for members written as they are made, and are repeated in the directory
// at the end. Members are deflated at the fastest level, each piece given to
// write() on the writer's worker while the caller makes the next one (the
// deflating costs about as much as making a spreadsheet's rows). Its time
// stamps are the clock's (core/Clock.h). Without the
// 64-bit extensions, an archive stays below 4 GiB: a larger one is refused.
class ZipWriter {
public:
    // `fileName` names the archive in errors.
    ZipWriter(QIODevice& device, QString fileName);
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;
    ~ZipWriter();

    // Starts a member (ending the one before): what write() gets until the
    // next begin() or finish() is its content. Names are ASCII paths. A
    // failure to write a piece is thrown by the call after it.
    void begin(const char* name);
    void write(QByteArrayView bytes);
    void add(const char* name, QByteArrayView bytes) {
        begin(name);
        write(bytes);
    }
    // Ends the last member and writes the directory; throws
    // qir::FileWriteError like every other call here.
    void finish();

private:
    struct Member {
        std::string name;
        uint32_t offset = 0;
        uint32_t crc = 0;
        uint32_t packedSize = 0;
        uint32_t size = 0;
    };
    class Deflater;

    void endMember();
    void awaitPiece();
    void deflate(QByteArrayView bytes, bool last);
    void put(QByteArrayView bytes);
    uint32_t checked(uint64_t value) const;

    QIODevice& device_;
    QString fileName_;
    uint16_t dosTime_ = 0;
    uint16_t dosDate_ = 0;
    uint64_t written_ = 0;
    std::vector<Member> members_;
    bool open_ = false;
    uint64_t size_ = 0;
    uint64_t packedSize_ = 0;
    uint32_t crc_ = 0;
    std::unique_ptr<Deflater> deflater_;
    std::string packed_;
    std::string piece_; // what the worker deflates
    // Last: destroyed first, it waits for the piece in hand to let go of
    // everything above.
    Worker deflating_;
};

} // namespace qir::exports
