#include "core/IniFile.h"

#include "core/AtomicFile.h"
#include "core/Windows1252.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <optional>
#include <vector>

namespace qir {
namespace {

constexpr QByteArrayView kUtf8Bom("\xEF\xBB\xBF");

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

QByteArrayView trimmed(QByteArrayView text) {
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && (isBlank(text.back()) || text.back() == '\r'))
        text.chop(1);
    return text;
}

bool sameName(QByteArrayView a, QByteArrayView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// One line of the file, without its line break.
struct Line {
    QByteArrayView text;

    // "[name]" gives the section name; anything else gives nothing.
    std::optional<QByteArrayView> sectionName() const {
        const QByteArrayView t = trimmed(text);
        if (!t.startsWith('['))
            return std::nullopt;
        const qsizetype close = t.indexOf(']');
        if (close < 0)
            return std::nullopt;
        return trimmed(t.sliced(1, close - 1));
    }

    bool isComment() const { return trimmed(text).startsWith(';'); }

    // "name = value": the name, trimmed; nothing for lines without "=".
    std::optional<QByteArrayView> keyName() const {
        if (isComment())
            return std::nullopt;
        const qsizetype eq = text.indexOf('=');
        if (eq < 0)
            return std::nullopt;
        return trimmed(text.first(eq));
    }

    QByteArrayView rawValue() const { return text.sliced(text.indexOf('=') + 1); }
};

std::vector<Line> splitLines(QByteArrayView content) {
    if (content.startsWith(kUtf8Bom))
        content = content.sliced(kUtf8Bom.size());
    std::vector<Line> lines;
    while (!content.isEmpty()) {
        const qsizetype lf = content.indexOf('\n');
        QByteArrayView line = lf < 0 ? content : content.first(lf);
        if (line.endsWith('\r'))
            line.chop(1);
        lines.push_back({line});
        content = lf < 0 ? QByteArrayView() : content.sliced(lf + 1);
    }
    return lines;
}

QByteArray cleanValue(QByteArrayView raw) {
    const qsizetype zero = raw.indexOf('\0');
    if (zero >= 0)
        raw = raw.first(zero);
    QByteArrayView value = trimmed(raw);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.sliced(1, value.size() - 2);
    if (value.size() > IniFile::kMaxValueLength)
        value = value.first(IniFile::kMaxValueLength);
    return value.toByteArray();
}

// Where a section lies in the line list: its header and one past its last
// key line (blank lines and comments after the last key stay after it).
struct SectionSpan {
    std::size_t header = 0;
    std::size_t insertAt = 0;
};

std::optional<SectionSpan> findSection(const std::vector<Line>& lines, QByteArrayView section) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto name = lines[i].sectionName();
        if (!name || !sameName(*name, section))
            continue;
        SectionSpan span{i, i + 1};
        for (std::size_t j = i + 1; j < lines.size() && !lines[j].sectionName(); ++j) {
            if (!trimmed(lines[j].text).isEmpty())
                span.insertAt = j + 1;
        }
        return span;
    }
    return std::nullopt;
}

std::optional<std::size_t> findKey(const std::vector<Line>& lines, const SectionSpan& span,
                                   QByteArrayView key) {
    for (std::size_t j = span.header + 1; j < lines.size() && !lines[j].sectionName(); ++j) {
        const auto name = lines[j].keyName();
        if (name && sameName(*name, key))
            return j;
    }
    return std::nullopt;
}

std::optional<QByteArray> readAll(const QString& path) {
    // Only a regular file is read, and only as much of it as settings can
    // fill: a device that never ends or a FIFO nobody writes to would hold
    // the program for ever.
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.read(IniFile::kMaxFileSize);
}

// The suite writes its files in Windows-1252; a file saved as UTF-8 on
// another system is read as such. Windows-1252 text with accents is almost
// never valid UTF-8, so a value that is valid UTF-8 is taken as UTF-8.
QString decodeValue(const QByteArray& value) {
    bool ascii = true;
    for (const char c : value)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii)
        return QString::fromLatin1(value);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(value);
    return utf8.hasError() ? cp1252::toUnicode(value) : text;
}

} // namespace

IniFile::IniFile(QString path) : path_(std::move(path)) {}

QByteArray IniFile::readValue(const QByteArray& section, const QByteArray& key,
                              const QByteArray& defaultValue) const {
    const std::optional<QByteArray> content = readAll(path_);
    if (!content)
        return defaultValue;
    const std::vector<Line> lines = splitLines(*content);
    const auto span = findSection(lines, section);
    if (!span)
        return defaultValue;
    const auto keyLine = findKey(lines, *span, key);
    if (!keyLine)
        return defaultValue;
    return cleanValue(lines[*keyLine].rawValue());
}

QString IniFile::readString(const QString& section, const QString& key,
                            const QString& defaultValue) const {
    const QByteArray absent("\0absent", 7); // no value read from a file holds a zero byte
    const QByteArray value =
        readValue(cp1252::fromUnicode(section), cp1252::fromUnicode(key), absent);
    return value == absent ? defaultValue : decodeValue(value);
}

namespace {

// `content` with the key's line replaced in its section, or added at the end
// of the section (the section added at the end when missing).
QByteArray withValue(const QByteArray& content, const QByteArray& section, const QByteArray& key,
                     const QByteArray& value) {
    const std::vector<Line> lines = splitLines(content);
    // Keep the file's own line ends; a new file gets the platform's CR LF.
    const QByteArray eol =
        content.isEmpty() || content.contains("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
    const QByteArray keyLine = key + '=' + value;

    std::vector<QByteArray> out;
    out.reserve(lines.size() + 3);
    for (const Line& line : lines)
        out.push_back(line.text.toByteArray());

    if (const auto span = findSection(lines, section)) {
        if (const auto existing = findKey(lines, *span, key))
            out[*existing] = keyLine;
        else
            out.insert(out.begin() + static_cast<std::ptrdiff_t>(span->insertAt), keyLine);
    } else {
        out.push_back('[' + section + ']');
        out.push_back(keyLine);
    }

    QByteArray result;
    if (content.startsWith(kUtf8Bom))
        result += kUtf8Bom;
    for (const QByteArray& line : out)
        result += line + eol;
    return result;
}

} // namespace

void IniFile::writeValue(const QByteArray& section, const QByteArray& key,
                         const QByteArray& value) {
    writeValues(section, {{key, value}});
}

void IniFile::writeValues(const QByteArray& section,
                          const std::vector<std::pair<QByteArray, QByteArray>>& keyValues) {
    QByteArray result = readAll(path_).value_or(QByteArray());
    for (const auto& [key, value] : keyValues)
        result = withValue(result, section, key, value);

    // The full name, as the message that names a file it cannot create gives it.
    AtomicFile file(QFileInfo(path_).absoluteFilePath());
    file.write(result);
    file.commit();
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    writeValue(cp1252::fromUnicode(section), cp1252::fromUnicode(key), cp1252::fromUnicode(value));
}

} // namespace qir
