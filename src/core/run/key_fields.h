// The key values of the records a result file holds, read back from the
// file: a continued run's file holds the earlier runs' records too.
#pragma once

#include <string>
#include <string_view>

#include "core/run/run_host.h"

namespace palvenor {

// The first two fields of a record line as ResultFile writes them (every
// field quoted, quotes doubled): whether each is empty. False for a line
// that is not such a record.
struct KeyFieldsEmpty {
    bool registration_number = false;
    bool name = false;
};
bool ReadKeyFields(std::string_view line, KeyFieldsEmpty& empty);

// Counts the records of the file at path (its header line aside) and those
// with an empty registration number or name; zeros when it cannot be read.
EmptyKeyFields CountEmptyKeyFields(const std::string& path);

// Whether most records lack a key value: more than half of them.
bool MostlyEmpty(int empty, int records);

}  // namespace palvenor
