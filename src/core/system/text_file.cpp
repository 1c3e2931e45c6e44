/*
 * Reads files in chunks through a descriptor. The loaders open the file, give ReadChunks a
 * callback that collects the bytes or splits them into lines, and close the file before they
 * return the status. The callback's answer decides whether reading goes on. A failure's errno is
 * put into the status before CloseFile runs, since closing may change it.
 */
#include "core/system/text_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "core/text/lines.h"

namespace palvenor {

namespace {

// Reads the open file fd into buffer, chunk after chunk, handing each to
// on_chunk, until the end of the file or until on_chunk returns false.
template <typename OnChunk>
Status ReadChunks(int fd, const std::string& path, char* buffer, size_t size, OnChunk on_chunk) {
    for (;;) {
        const std::int64_t got = ReadSome(fd, buffer, size);
        if (got > 0) {
            if (!on_chunk(std::string_view(buffer, static_cast<size_t>(got)))) {
                return {};
            }
        } else if (got == 0) {
            // A read that a signal interrupted is tried again; another error ends the loop.
            return {};
        } else if (errno != EINTR) {
            return FileError(errno, path);
        }
    }
}

Status ReadFile(const std::string& path, std::string& content, Links links) {
    const int fd = OpenForReading(path, links);
    if (fd < 0) {
        return FileError(errno, path);
    }
    bool regular = false;
    const std::int64_t size = OpenFileSize(fd, &regular);
    // A size of 0 or -1 reserves nothing and cannot end the reading early: after a chunk, content
    // is neither empty nor as long as -1 cast to size_t. A file that reports 0 but holds data is
    // thus read to its end.
    if (size > 0) {
        content.reserve(static_cast<size_t>(size));
    }
    char buffer[65536];
    Status status = ReadChunks(fd, path, buffer, sizeof buffer, [&](std::string_view chunk) {
        content.append(chunk);
        // A regular file read to its known size needs no further read to
        // learn that it ended.
        return !regular || content.size() != static_cast<size_t>(size);
    });
    CloseFile(fd);
    return status;
}

}  // namespace

Status LoadText(const std::string& path, std::string& content, Links links) {
    content.clear();
    Status status = ReadFile(path, content, links);
    if (!status.ok()) {
        content.clear();
    }
    return status;
}

Status LoadTextStart(const std::string& path, size_t limit, std::string& content) {
    content.clear();
    const int fd = OpenForReading(path);
    if (fd < 0) {
        return FileError(errno, path);
    }
    char buffer[65536];
    // With a limit of 0 the read asks for no bytes, and its result of 0 counts as the end of the
    // file.
    const size_t chunk_size = std::min(sizeof buffer, limit);
    Status status = ReadChunks(fd, path, buffer, chunk_size, [&](std::string_view chunk) {
        // Cuts the chunk to what is still missing: with a limit of 100000, a first chunk of 65536
        // bytes leaves room for 34464 of the next.
        content.append(chunk.substr(0, limit - content.size()));
        return content.size() < limit;
    });
    CloseFile(fd);
    if (!status.ok()) {
        content.clear();
    }
    return status;
}

Status ForEachLine(const std::string& path, const std::function<void(std::string_view)>& on_line,
                   Links links, size_t chunk_size) {
    const int fd = OpenForReading(path, links);
    if (fd < 0) {
        return FileError(errno, path);
    }
    LineSplitter<const std::function<void(std::string_view)>> splitter(on_line);
    // chunk_size must be above 0, since a read into an empty buffer looks like the end of the
    // file.
    std::string buffer(chunk_size, '\0');
    Status status = ReadChunks(fd, path, buffer.data(), buffer.size(), [&](std::string_view chunk) {
        splitter.Feed(chunk);
        return true;
    });
    CloseFile(fd);
    // Runs after a failed read too; the status is what tells the caller that the lines stop early.
    splitter.Finish();
    return status;
}

}  // namespace palvenor
