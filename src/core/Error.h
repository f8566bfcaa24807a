#pragma once

#include <QString>
#include <stdexcept>

namespace qir {

// Every failure the program reports is one of these: the message is the
// user-visible text, exactly as the program shows it.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}

    const QString& message() const noexcept { return message_; }

private:
    QString message_;
};

// The path resolver could not ensure a folder or convert the working year.
class ResolverError : public Error {
public:
    using Error::Error;
};

// A file the program writes (INI, export, packet) could not be written.
class FileWriteError : public Error {
public:
    using Error::Error;
};

} // namespace qir
