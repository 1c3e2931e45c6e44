// The program's texts are UTF-8 byte strings shared with the command line.
#pragma once

#include <QString>

namespace palvenor::qt {

inline QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

}  // namespace palvenor::qt
