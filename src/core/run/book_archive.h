// The parts of an Excel book, read out of its zip held in memory: the file
// is read through the file layer, so that a Japanese name opens on Windows
// too, and the zip library sees only bytes.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace palvenor {

// How a zip starts, and so every Excel book: a book is told from a CSV by
// its bytes, whatever its name says.
inline constexpr std::string_view kZipSignature = "PK\x03\x04";

inline bool StartsAsZip(std::string_view bytes) {
    return bytes.starts_with(kZipSignature);
}

class BookArchive {
public:
    // A part bigger than this is refused: a damaged or hostile book could
    // claim, or inflate to, any size.
    static constexpr size_t kLargestPart = 256u * 1024 * 1024;

    // nullopt when bytes are no zip the library can read (a cut or damaged
    // file). bytes must outlive the archive.
    static std::optional<BookArchive> Open(std::string_view bytes);

    BookArchive(BookArchive&&) noexcept;
    BookArchive& operator=(BookArchive&&) noexcept;
    ~BookArchive();

    // The part's bytes; nullopt when there is no such part, it is larger
    // than kLargestPart or it does not inflate whole (a damaged entry, a
    // checksum that does not match). Part names are matched in any letter
    // case, as the package format wants.
    std::optional<std::string> Part(std::string_view name);

private:
    struct Source;
    struct Closer {
        void operator()(void* zip) const;
    };
    BookArchive(std::unique_ptr<Source> source, void* zip);

    // In this order, so that the zip is closed before its source goes.
    std::unique_ptr<Source> source_;  // read by the zip library as its file
    std::unique_ptr<void, Closer> zip_;
};

}  // namespace palvenor
