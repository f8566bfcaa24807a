#pragma once

#include "report/export/ExportDocument.h"

#include <QString>
#include <string>
#include <type_traits>

namespace qir::exports {

// A cell's look as bytes, to find the style made for an equal look before:
// the values side by side. Asked for every cell, so built without formatting
// numbers into text, in storage kept from one cell to the next.
class LookKey {
public:
    void clear() { bytes_.clear(); }

    template <typename T> void add(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void add(const QString& text) {
        add(text.size());
        bytes_.append(reinterpret_cast<const char*>(text.utf16()),
                      std::size_t(text.size()) * sizeof(char16_t));
    }
    // The font without its colour, which each format keeps in its own way.
    void addFont(const ObjectFont& f) {
        add(f.family);
        add(f.pointSize);
        add(f.bold);
        add(f.italic);
        add(f.underline);
    }

    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

} // namespace qir::exports
