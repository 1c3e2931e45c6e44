// What the run journal needs from the system beyond file_system.h: making
// written bytes durable, cutting a file back, a path's one full form, and the
// files of a folder. One file of each system implements it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/result.h"

namespace palvenor {

// Hands the stream's buffer to the system and waits until the system has
// put the file's bytes on the disk.
Status MakeDurable(std::FILE* file, const std::string& path);

// The size of the stream's file in bytes; -1 when the system cannot tell.
std::int64_t StreamSize(std::FILE* file);

// Cuts the open file to length bytes and puts the stream at its end.
Status CutStreamTo(std::FILE* file, std::int64_t length, const std::string& path);

// The path from the root, its folder's links resolved, so that one file has
// one name whichever way it was reached. The file itself need not exist; the
// path as given when its folder does not.
std::string FullPath(const std::string& path);

// The path as the system compares file names: on Windows, whose names ignore
// case, upper-cased (ordinal, the invariant culture's table), so that
// C:\A.csv and c:\a.csv give one text; elsewhere the path itself.
std::string FoldedPath(const std::string& full_path);

// The names of the plain files in folder (with folder prefixed).
std::vector<std::string> FilesIn(const std::string& folder);

}  // namespace palvenor
