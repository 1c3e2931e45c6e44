// The 53 areas a run can cover, in the order of the window's list. The list
// index is the only key of an area anywhere in the program.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace palvenor {

inline constexpr int kAreaCount = 53;

// Site codes of each area (the site layer makes its queries of them): "area:pref" or
// "area:pref:expref".
extern const std::array<const char*, kAreaCount> AreaCodes;

// Names shown to the user, UTF-8.
extern const std::array<const char*, kAreaCount> AreaNames;

// Index of an area by its UTF-8 name, or -1.
int FindAreaByName(const std::string& name);

// The valid indexes among areas, ascending, each once: the order a run takes
// them in, whatever order they were chosen in.
std::vector<int> InListOrder(std::vector<int> areas);

}  // namespace palvenor
