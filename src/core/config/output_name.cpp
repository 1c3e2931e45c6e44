#include "core/config/output_name.h"

#include <strings.h>

namespace palvenor {

namespace {

// From the last '.' of the last path component, or empty.
std::string Extension(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t name_start = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < name_start) {
        return {};
    }
    return path.substr(dot);
}

}  // namespace

std::string WithCsvExtension(const std::string& path) {
    // ASCII-only case folding: the extension we accept is plain ASCII.
    if (strcasecmp(Extension(path).c_str(), ".csv") == 0) {
        return path;
    }
    return path + ".csv";
}

}  // namespace palvenor
