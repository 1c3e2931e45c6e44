// A zip of stored (uncompressed) entries made in the test, so that a book's
// parts can be written as a spreadsheet program might and read in the test's
// own source.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace palvenor::test {

inline std::uint32_t Crc32(const std::string& bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc = table[(crc ^ static_cast<unsigned char>(byte)) & 0xFF] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

using ZipEntry = std::pair<std::string, std::string>;  // name, bytes

// The zip of entries in order. wrong_checksum gives every entry a checksum
// that its bytes do not have, as a damaged file would.
inline std::string StoredZip(const std::vector<ZipEntry>& entries, bool wrong_checksum = false) {
    auto put = [](std::string& out, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            out += static_cast<char>((value >> (8 * i)) & 0xFF);
        }
    };
    std::string zip;
    std::string directory;
    for (const auto& [name, bytes] : entries) {
        const std::uint32_t offset = static_cast<std::uint32_t>(zip.size());
        const std::uint32_t crc = Crc32(bytes) ^ (wrong_checksum ? 1u : 0u);
        const auto size = static_cast<std::uint32_t>(bytes.size());
        const auto name_length = static_cast<std::uint32_t>(name.size());
        // Local header: version 2.0, no flags, stored, a valid DOS date.
        put(zip, 0x04034b50, 4);
        put(zip, 20, 2);
        put(zip, 0, 2);
        put(zip, 0, 2);
        put(zip, 0, 2);
        put(zip, 0x21, 2);
        put(zip, crc, 4);
        put(zip, size, 4);
        put(zip, size, 4);
        put(zip, name_length, 2);
        put(zip, 0, 2);
        zip += name + bytes;
        put(directory, 0x02014b50, 4);
        put(directory, 20, 2);
        put(directory, 20, 2);
        put(directory, 0, 2);
        put(directory, 0, 2);
        put(directory, 0, 2);
        put(directory, 0x21, 2);
        put(directory, crc, 4);
        put(directory, size, 4);
        put(directory, size, 4);
        put(directory, name_length, 2);
        put(directory, 0, 2);  // extra
        put(directory, 0, 2);  // comment
        put(directory, 0, 2);  // disk
        put(directory, 0, 2);  // internal attributes
        put(directory, 0, 4);  // external attributes
        put(directory, offset, 4);
        directory += name;
    }
    const auto count = static_cast<std::uint32_t>(entries.size());
    const auto directory_at = static_cast<std::uint32_t>(zip.size());
    zip += directory;
    put(zip, 0x06054b50, 4);
    put(zip, 0, 2);
    put(zip, 0, 2);
    put(zip, count, 2);
    put(zip, count, 2);
    put(zip, static_cast<std::uint32_t>(directory.size()), 4);
    put(zip, directory_at, 4);
    put(zip, 0, 2);
    return zip;
}

}  // namespace palvenor::test
