// Just enough XML for the parts of an Excel book the reader needs: tags with
// their attributes, text with its character references, comments and
// declarations passed over. Names are compared without their namespace
// prefix, since a program that saves a book may choose any prefix.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace palvenor {

enum class XmlEvent { kStart, kEnd, kText, kDone, kBad };

class XmlScanner {
public:
    explicit XmlScanner(std::string_view text) : text_(text) {}

    // The next tag or run of text. An empty-element tag comes as a start
    // followed by its end. kBad for text that is no XML of this kind (a tag
    // not closed, an unknown entity), and from then on.
    XmlEvent Next();

    // Of the last start or end: the local name, without prefix.
    std::string_view name() const { return name_; }
    // Of the last start: the attribute's value with its references
    // resolved; nullopt when the tag has no such attribute (matched by
    // local name too).
    std::optional<std::string> Attribute(std::string_view local_name) const;
    // Of the last text: its characters.
    const std::string& text() const { return decoded_; }

private:
    XmlEvent Tag();
    XmlEvent Fail();

    std::string_view text_;
    size_t at_ = 0;
    std::string_view name_;
    std::string_view attributes_;
    bool end_pending_ = false;
    bool failed_ = false;
    std::string decoded_;
};

// Appends raw, its entities and character references resolved; false when
// one is unknown or names no character.
bool AppendXmlText(std::string_view raw, std::string& out);

// The _xHHHH_ escapes a book's strings spell control characters (and any
// other UTF-16 unit) with, made characters again; an escape that names no
// character stays as it is.
std::string WithoutBookEscapes(std::string_view text);

}  // namespace palvenor
