/*
 * Walks the bytes once, telling a doubled quote from the closing one by looking one byte ahead.
 */
#include "core/run/quoted_field.h"

namespace palvenor {

bool ReadQuotedField(std::string_view text, size_t& at, std::string& value) {
    if (at >= text.size() || text[at] != '"') {
        return false;
    }
    value.clear();
    for (++at; at < text.size(); ++at) {
        if (text[at] != '"') {
            value += text[at];
        } else if (at + 1 < text.size() && text[at + 1] == '"') {
            value += '"';
            ++at;
        } else {
            ++at;
            return true;
        }
    }
    // Without a closing quote, value keeps the partial text and at equals text.size().
    return false;
}

}  // namespace palvenor
