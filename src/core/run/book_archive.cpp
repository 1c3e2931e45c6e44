/*
 * Hands the zip library a block of memory as if it were a file, and inflates single parts from it.
 * Open fills the library's table of file calls with functions that read, tell and seek in a
 * Source, and keeps the resulting handle together with that Source. Part then makes one entry
 * current, inflates it in chunks and closes it again, so calls on one archive must not overlap.
 */
#include "core/run/book_archive.h"

#include <unzip.h>

#include <algorithm>
#include <cstring>

namespace palvenor {

namespace {

// Case-insensitive, as unzLocateFile counts its argument.
constexpr int kAnyLetterCase = 2;
constexpr size_t kChunk = 64 * 1024;

}  // namespace

// The zip's bytes and where the library's reading stands in them.
struct BookArchive::Source {
    std::string_view bytes;
    // Stays within 0 and bytes.size(): a seek past the end is refused and a read moves it by no
    // more than what is left.
    ZPOS64_T at = 0;
};

namespace {

// The source is the library's only file: it is opened for reading, never
// for writing.
voidpf OpenSource(voidpf opaque, const void*, int mode) {
    const int access = mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER;
    return access == ZLIB_FILEFUNC_MODE_READ ? opaque : nullptr;
}

}  // namespace

void BookArchive::Closer::operator()(void* zip) const {
    unzClose(zip);
}

BookArchive::BookArchive(std::unique_ptr<Source> source, void* zip)
    : source_(std::move(source)), zip_(zip) {}
// Defaulted here, where Source is a complete type that unique_ptr can delete.
BookArchive::BookArchive(BookArchive&&) noexcept = default;
BookArchive& BookArchive::operator=(BookArchive&&) noexcept = default;
BookArchive::~BookArchive() = default;

std::optional<BookArchive> BookArchive::Open(std::string_view bytes) {
    auto source = std::make_unique<Source>();
    source->bytes = bytes;
    zlib_filefunc64_def calls{};
    calls.zopen64_file = OpenSource;
    calls.zread_file = [](voidpf, voidpf stream, void* buffer, uLong size) -> uLong {
        Source& s = *static_cast<Source*>(stream);
        const ZPOS64_T left = s.bytes.size() - std::min<ZPOS64_T>(s.at, s.bytes.size());
        // With 100 bytes and the position at 90, a request for 64 yields 10.
        const uLong count = static_cast<uLong>(std::min<ZPOS64_T>(size, left));
        std::memcpy(buffer, s.bytes.data() + s.at, count);
        s.at += count;
        return count;
    };
    calls.zwrite_file = [](voidpf, voidpf, const void*, uLong) -> uLong { return 0; };
    calls.ztell64_file = [](voidpf, voidpf stream) -> ZPOS64_T {
        return static_cast<Source*>(stream)->at;
    };
    calls.zseek64_file = [](voidpf, voidpf stream, ZPOS64_T offset, int origin) -> long {
        Source& s = *static_cast<Source*>(stream);
        ZPOS64_T base = 0;
        if (origin == ZLIB_FILEFUNC_SEEK_CUR) {
            base = s.at;
        } else if (origin == ZLIB_FILEFUNC_SEEK_END) {
            base = s.bytes.size();
        } else if (origin != ZLIB_FILEFUNC_SEEK_SET) {
            return -1;
        }
        // Compared by subtraction, so that base + offset cannot overflow: with 100 bytes and base
        // 60, offset 40 passes and 41 is refused.
        if (offset > s.bytes.size() || base > s.bytes.size() - offset) {
            return -1;
        }
        s.at = base + offset;
        return 0;
    };
    calls.zclose_file = [](voidpf, voidpf) -> int { return 0; };
    calls.zerror_file = [](voidpf, voidpf) -> int { return 0; };
    // OpenSource gives this pointer back as the stream, which is how the other calls reach the
    // Source.
    calls.opaque = source.get();
    unzFile zip = unzOpen2_64(source.get(), &calls);
    if (zip == nullptr) {
        return std::nullopt;
    }
    return BookArchive(std::move(source), zip);
}

std::optional<std::string> BookArchive::Part(std::string_view name) {
    const std::string wanted(name);
    unzFile zip = zip_.get();
    unz_file_info64 info{};
    // The order matters: the entry's claimed size is checked before anything is opened or reserved
    // for it.
    if (unzLocateFile(zip, wanted.c_str(), kAnyLetterCase) != UNZ_OK ||
        unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        info.uncompressed_size > kLargestPart || unzOpenCurrentFile(zip) != UNZ_OK) {
        return std::nullopt;
    }
    std::string part;
    part.reserve(static_cast<size_t>(info.uncompressed_size));
    char buffer[kChunk];
    int got = 0;
    // The claimed size may be false, so the bytes that really come out are counted too. Leaving at
    // the limit leaves got above 0, which the test after the close turns into nullopt.
    while ((got = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0 &&
           part.size() + static_cast<size_t>(got) <= kLargestPart) {
        part.append(buffer, static_cast<size_t>(got));
    }
    // A checksum that does not match shows only here.
    const int closed = unzCloseCurrentFile(zip);
    if (got != 0 || closed != UNZ_OK) {
        return std::nullopt;
    }
    return part;
}

}  // namespace palvenor
