// Word lists the made-up directory draws from.
#pragma once

#include <span>

namespace palvenor::standin {

struct NamePart {
    const char* kanji;
    const char* kana;
};

extern const std::span<const NamePart> kFamilyNames;
extern const std::span<const NamePart> kMaleNames;
extern const std::span<const NamePart> kFemaleNames;
// A family name written with 𠮷 (U+20BB7), outside the Basic Multilingual Plane.
extern const NamePart kRareKanjiFamily;

extern const std::span<const char* const> kOfficeWords;  // "みなと", "青山"
extern const std::span<const char* const> kCompanies;    // "ひかり電機"
extern const std::span<const char* const> kBuildings;
extern const std::span<const char* const> kSpecialities;
extern const std::span<const char* const> kFields;
extern const std::span<const char* const> kOtherQualifications;

}  // namespace palvenor::standin
