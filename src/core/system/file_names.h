// The names of files and folders: a path's folder, one full name for a file
// however it was reached, the files of a folder, and making folders.
#pragma once

#include <string>
#include <vector>

#include "core/base/result.h"

namespace palvenor {

// The path from the root, its folder's links resolved, so that one file has
// one name whichever way it was reached. The file itself need not exist; the
// path as given when its folder does not.
std::string FullPath(const std::string& path);

// The path as the system compares file names: on Windows, whose names ignore
// case, upper-cased (ordinal, the invariant culture's table), so that
// C:\A.csv and c:\a.csv give one text; elsewhere the path itself.
std::string FoldedPath(const std::string& full_path);

// Whether two paths name one file, as the system compares names.
bool PathsNameOneFile(const std::string& a, const std::string& b);

// The names of the plain files in folder (with folder prefixed).
std::vector<std::string> FilesIn(const std::string& folder);

// Folder part of a path, with its trailing separator; empty when it has none.
std::string DirectoryOf(const std::string& path);
// Creates the folder and its parents (mode 0700 for new ones).
Status MakeDirectories(const std::string& path);

}  // namespace palvenor
