/*
 * Pulls tags and text out of an XML string one event at a time, without building a tree. Next()
 * moves at_ forward and either decodes a run of text into decoded_ or leaves the tag to Tag(),
 * which keeps the name and the raw attributes as views, so the scanned string must outlive the
 * scanner. Attribute() searches those raw attributes when asked. Text and attribute values share
 * AppendXmlText; WithoutBookEscapes is a separate step the scanner does not apply.
 */
#include "core/run/book_xml.h"

#include <charconv>

#include "core/text/utf8.h"

namespace palvenor {

namespace {

// Longest reference spelled: &#x10FFFF; and the named ones fit.
constexpr size_t kLongestReference = 10;

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view LocalName(std::string_view name) {
    const size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

bool IsCharacter(std::uint32_t cp) {
    return cp != 0 && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
}

// Takes what follows the #: "x41" is read in base 16 and "65" in base 10, both giving A. Every
// digit must be used up, so "65a" fails, as does a number too large for 32 bits.
std::optional<char32_t> NumberedCharacter(std::string_view digits) {
    int base = 10;
    if (!digits.empty() && (digits[0] == 'x' || digits[0] == 'X')) {
        base = 16;
        digits.remove_prefix(1);
    }
    std::uint32_t cp = 0;
    const char* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, cp, base);
    if (digits.empty() || error != std::errc() || stop != end || !IsCharacter(cp)) {
        return std::nullopt;
    }
    return static_cast<char32_t>(cp);
}

std::optional<char32_t> ReferencedCharacter(std::string_view name) {
    if (name.starts_with('#')) {
        return NumberedCharacter(name.substr(1));
    }
    static constexpr std::pair<std::string_view, char32_t> kNamed[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto& [named, cp] : kNamed) {
        if (name == named) {
            return cp;
        }
    }
    return std::nullopt;
}

// The value of the hex digits of an _xHHHH_ escape at text[at]; nullopt
// when none begins there.
std::optional<char32_t> EscapedUnit(std::string_view text, size_t at) {
    constexpr size_t kLength = 7;  // _xHHHH_
    // The subtraction is unsigned, so at must not lie past the end of text. WithoutBookEscapes
    // looks for a second unit only after a whole first one, which keeps to this.
    if (text.size() - at < kLength || text.compare(at, 2, "_x") != 0 ||
        text[at + kLength - 1] != '_') {
        return std::nullopt;
    }
    std::uint32_t unit = 0;
    const char* digits = text.data() + at + 2;
    const auto [stop, error] = std::from_chars(digits, digits + 4, unit, 16);
    if (error != std::errc() || stop != digits + 4) {
        return std::nullopt;
    }
    return static_cast<char32_t>(unit);
}

}  // namespace

// Makes one pass and does not reread what it has put out, so "&amp;lt;" becomes "&lt;" and not
// "<". On false, out keeps what was appended before the bad reference.
bool AppendXmlText(std::string_view raw, std::string& out) {
    for (size_t at = 0; at < raw.size();) {
        const char c = raw[at];
        if (c == '\r') {
            // XML reads every line end as a line feed.
            out += '\n';
            at += raw.substr(at).starts_with("\r\n") ? 2 : 1;
        } else if (c != '&') {
            out += c;
            ++at;
        } else {
            const size_t end = raw.find(';', at);
            if (end == std::string_view::npos || end - at > kLongestReference) {
                return false;
            }
            const std::optional<char32_t> cp =
                ReferencedCharacter(raw.substr(at + 1, end - at - 1));
            if (!cp) {
                return false;
            }
            AppendUtf8(*cp, out);
            at = end + 1;
        }
    }
    return true;
}

// One pass here too: in "_x005F_x000D_" the first seven characters become an underscore, "x000D_"
// is copied, and the result is the literal text "_x000D_".
std::string WithoutBookEscapes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    constexpr size_t kLength = 7;
    for (size_t at = 0; at < text.size();) {
        std::optional<char32_t> unit = EscapedUnit(text, at);
        size_t used = kLength;
        if (unit && *unit >= 0xD800 && *unit < 0xDC00) {
            // A character beyond the first plane is spelled as its two
            // UTF-16 units.
            const std::optional<char32_t> low = EscapedUnit(text, at + kLength);
            if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
                // For _xD83D__xDE00_ this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and both
                // escapes, 14 characters, are passed at once.
                unit = 0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00);
                used = 2 * kLength;
            }
        }
        // A surrogate without its partner, or _x0000_, fails this test: its underscore is copied
        // and the rest follows character by character, as spelled.
        if (unit && IsCharacter(*unit)) {
            AppendUtf8(*unit, out);
            at += used;
        } else {
            out += text[at];
            ++at;
        }
    }
    return out;
}

XmlEvent XmlScanner::Fail() {
    failed_ = true;
    return XmlEvent::kBad;
}

XmlEvent XmlScanner::Next() {
    if (failed_) {
        return XmlEvent::kBad;
    }
    // Tag() has already passed the whole empty-element tag; name_ and attributes_ still describe
    // it.
    if (end_pending_) {
        end_pending_ = false;
        return XmlEvent::kEnd;
    }
    while (at_ < text_.size()) {
        const std::string_view rest = text_.substr(at_);
        // White space between tags comes as text too, and a comment or CDATA section splits a run
        // into several kText events, so an element's whole text may have to be joined.
        if (rest[0] != '<') {
            const size_t length = std::min(rest.find('<'), rest.size());
            decoded_.clear();
            at_ += length;
            return AppendXmlText(rest.substr(0, length), decoded_) ? XmlEvent::kText : Fail();
        }
        // Must come before Tag(), which refuses whatever starts with <!. The content is taken as
        // it stands, so an & in it begins no reference.
        if (rest.starts_with("<![CDATA[")) {
            const size_t end = rest.find("]]>");
            if (end == std::string_view::npos) {
                return Fail();
            }
            decoded_.assign(rest.substr(9, end - 9));
            at_ += end + 3;
            return XmlEvent::kText;
        }
        const std::string_view close = rest.starts_with("<!--") ? "-->"
                                       : rest.starts_with("<?") ? "?>"
                                                                : "";
        if (close.empty()) {
            return Tag();
        }
        const size_t end = rest.find(close, 2);
        if (end == std::string_view::npos) {
            return Fail();
        }
        at_ += end + close.size();
    }
    return XmlEvent::kDone;
}

XmlEvent XmlScanner::Tag() {
    const std::string_view rest = text_.substr(at_);
    // A document type may declare entities of its own; a book has none.
    if (rest.starts_with("<!")) {
        return Fail();
    }
    const bool closing = rest.starts_with("</");
    size_t at = closing ? 2 : 1;
    const size_t name_start = at;
    while (at < rest.size() && !IsSpace(rest[at]) && rest[at] != '/' && rest[at] != '>') {
        ++at;
    }
    const std::string_view name = rest.substr(name_start, at - name_start);
    const size_t attributes_start = at;
    char quote = 0;
    // Only a > outside quotes ends the tag; quote remembers which kind opened the value, so the
    // other kind inside it is plain text. An unclosed quote runs to the end and fails below.
    for (; at < rest.size() && (quote != 0 || rest[at] != '>'); ++at) {
        if (quote == 0 && (rest[at] == '"' || rest[at] == '\'')) {
            quote = rest[at];
        } else if (rest[at] == quote) {
            quote = 0;
        } else if (quote == 0 && rest[at] == '<') {
            return Fail();  // a tag left open
        }
    }
    if (at == rest.size() || name.empty()) {
        return Fail();
    }
    const bool empty = !closing && rest[at - 1] == '/';
    name_ = LocalName(name);
    // In <c r="A1"/> the name ends at 2 and the > is at 10, leaving 10 - 2 - 1 = 7 characters: the
    // space and r="A1", without the slash.
    attributes_ = rest.substr(attributes_start, at - attributes_start - (empty ? 1 : 0));
    at_ += at + 1;
    end_pending_ = empty;
    return closing ? XmlEvent::kEnd : XmlEvent::kStart;
}

// Returns the first attribute in the tag's order whose local name matches, so r:id and id both
// answer to "id". Text events leave the tag's attributes in place. A value with a bad reference
// gives nullopt, like an attribute that is not there.
std::optional<std::string> XmlScanner::Attribute(std::string_view local_name) const {
    std::string_view rest = attributes_;
    for (;;) {
        while (!rest.empty() && IsSpace(rest[0])) {
            rest.remove_prefix(1);
        }
        const size_t equals = rest.find('=');
        if (equals == std::string_view::npos) {
            return std::nullopt;
        }
        std::string_view name = rest.substr(0, equals);
        while (!name.empty() && IsSpace(name.back())) {
            name.remove_suffix(1);
        }
        rest.remove_prefix(equals + 1);
        while (!rest.empty() && IsSpace(rest[0])) {
            rest.remove_prefix(1);
        }
        if (rest.empty() || (rest[0] != '"' && rest[0] != '\'')) {
            return std::nullopt;
        }
        const size_t end = rest.find(rest[0], 1);
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        // A namespace declaration (xmlns:r) is no attribute of the element.
        if (!name.starts_with("xmlns") && LocalName(name) == local_name) {
            std::string value;
            if (!AppendXmlText(rest.substr(1, end - 1), value)) {
                return std::nullopt;
            }
            return value;
        }
        rest.remove_prefix(end + 1);
    }
}

}  // namespace palvenor
