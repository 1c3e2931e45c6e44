// The Excel book a run of that form ends with, made of the UTF-8 records
// file the run wrote as it went (ResultFile, CsvText::kUtf8).
#pragma once

#include <string>

#include "core/base/result.h"

namespace palvenor {

// Makes the book at book_path from the records file: one sheet, the header
// row bold and kept in view, every value a text cell (never a formula or a
// number, whatever it starts with), each column as wide as its widest value
// up to a cap. The book is written under a temporary name beside book_path
// and renamed over it once whole, so that a failure leaves no half book and
// an older one at book_path stays until then.
Status WriteExcelBook(const std::string& records_path, const std::string& book_path);

}  // namespace palvenor
