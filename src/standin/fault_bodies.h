// Pages spoilt in the ways a real server or network may spoil them.
#pragma once

#include <string>
#include <string_view>

namespace palvenor::standin {

inline constexpr size_t kLongLineBytes = 1 << 20;

// The page with one more line of kLongLineBytes bytes after <body>.
std::string WithLongLine(std::string_view page);
// Value cells start with an ill-formed UTF-8 sequence (a lone continuation
// byte, a cut sequence, an over-long form, 0xFF), in turn.
std::string WithInvalidUtf8(std::string_view page);
// NUL bytes in the value cells and a line of NULs after <body>.
std::string WithNulBytes(std::string_view page);
// Every LF becomes a lone CR.
std::string WithCrLineEnds(std::string_view page);
// Unterminated tags and a line of thousands of nested elements after <body>.
std::string WithBrokenTags(std::string_view page);
// A page as a redesigned site would serve it: ordinary modern markup with
// none of the lines the directory's pages are read by.
const std::string& RedesignedPage();
// A piece of harmless markup lines, repeated to make a huge body.
const std::string& HugeBodyPiece();

}  // namespace palvenor::standin
