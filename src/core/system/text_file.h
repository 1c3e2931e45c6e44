// Reading text files whole or line by line, by the line rule of lines.h.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "core/base/result.h"
#include "core/system/file_system.h"

namespace palvenor {

// Loads a whole file into content, whose buffer is reused from call to call.
// When the file cannot be read, content is empty and the error says why
// (ErrorKind::kNoSuchFile: there is no such file). A FIFO or a device at the
// path is refused, never waited on.
Status LoadText(const std::string& path, std::string& content, Links links = Links::kFollow);

// Loads at most the first limit bytes of a file, as LoadText: what tells a
// file's kind, without reading a large file whole.
Status LoadTextStart(const std::string& path, size_t limit, std::string& content);

// Reads a file line by line, by the same rules as SplitLineViews, without holding
// it whole; each line is a view valid during its call only. When the file
// cannot be read, the lines read before the failure have been given.
Status ForEachLine(const std::string& path, const std::function<void(std::string_view)>& on_line,
                   Links links = Links::kFollow, size_t chunk_size = 64 * 1024);

}  // namespace palvenor
