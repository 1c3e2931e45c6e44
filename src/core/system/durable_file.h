// What the run journal needs from the system beyond file_system.h: making
// written bytes durable and cutting a file back. One file of each system
// implements it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/base/result.h"

namespace palvenor {

// Hands the stream's buffer to the system and waits until the system has
// put the file's bytes on the disk.
Status MakeDurable(std::FILE* file, const std::string& path);

// The size of the stream's file in bytes; -1 when the system cannot tell.
std::int64_t StreamSize(std::FILE* file);

// Cuts the open file to length bytes and puts the stream at its end.
Status CutStreamTo(std::FILE* file, std::int64_t length, const std::string& path);

}  // namespace palvenor
