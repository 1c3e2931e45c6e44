/*
 * Composes one attorney's directory entry from a seed. The office is thrown with dice built from
 * the office number, the person with dice built from the attorney number, so colleagues whose
 * seeds agree on the office's details get the same office. The office comes first, as a founder's
 * name and the form of work depend on it. Throws are taken in sequence from shared dice, so
 * adding, dropping or moving one changes the values after it.
 */
#include "standin/content.h"

#include <cstdio>
#include <string>

#include "standin/dice.h"
#include "standin/places.h"
#include "standin/pools.h"

namespace palvenor::standin {

namespace {

// Salts keep the office's and the person's throws apart.
constexpr uint64_t kOfficeSalt = 0x6F6666696365ULL;
constexpr uint64_t kPersonSalt = 0x706572736F6EULL;
constexpr uint64_t kPhoneSalt = 0x70686F6E65ULL;
constexpr uint64_t kStreetSalt = 0x737472656574ULL;

// Periods of registration are counted up to this day.
constexpr int kTodayYear = 2024;
constexpr int kTodayMonth = 4;
// Attorneys who register after the first revision follow every earlier
// registration number, in the year of the last ones.
constexpr uint32_t kNewcomerFirstNumber = 30000;
constexpr int kNewcomerYear = 2023;

enum class OfficeKind { Own, International, Corporation, Company, Law };

std::string FullWidthDigits(const std::string& ascii) {
    std::string out;
    for (char c : ascii) {
        // Full-width digits differ only in their last UTF-8 byte: '7' becomes EF BC 97. Bytes
        // other than digits and hyphens pass unchanged.
        if (c >= '0' && c <= '9') {
            out += "\xEF\xBC";  // U+FF10 .. U+FF19
            out += static_cast<char>(0x90 + (c - '0'));
        } else if (c == '-') {
            out += "－";
        } else {
            out += c;
        }
    }
    return out;
}

std::string Number(uint32_t value) {
    return std::to_string(value);
}

std::string Digits(Dice& dice, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += static_cast<char>('0' + dice.Below(10));
    }
    return out;
}

OfficeKind KindOf(Dice& dice) {
    // The bounds are cumulative, giving shares of 45, 15, 25, 12 and 3 percent in the order of the
    // enumerators: a roll of 84 is a Corporation, 97 is Law.
    const uint32_t roll = dice.Below(100);
    if (roll < 45) {
        return OfficeKind::Own;
    }
    if (roll < 60) {
        return OfficeKind::International;
    }
    if (roll < 85) {
        return OfficeKind::Corporation;
    }
    return roll < 97 ? OfficeKind::Company : OfficeKind::Law;
}

struct Office {
    OfficeKind kind = OfficeKind::Own;
    NamePart family{};
    std::string name;
    std::string address;
    std::string phone;
    std::string fax;
};

std::string OfficeName(Dice& dice, OfficeKind kind, const NamePart& family, bool comma) {
    const std::string f = family.kanji;
    // Partner and word are thrown even when the name uses neither, so the throws up to here are
    // the same for every kind.
    const std::string partner = dice.Pick(kFamilyNames).kanji;
    const std::string word = dice.Pick(kOfficeWords);
    // The comma form overrides the name of any kind, while the kind itself still decides the form
    // of work.
    if (comma) {
        return f + "," + partner + "特許事務所";
    }
    switch (kind) {
        case OfficeKind::Own:
            return f + "特許事務所";
        case OfficeKind::International:
            return dice.Percent(50) ? f + "国際特許事務所" : word + "国際特許事務所";
        case OfficeKind::Corporation:
            switch (dice.Below(3)) {
                case 0:
                    return "特許業務法人 " + word + "特許事務所";
                case 1:
                    return "特許業務法人" + f + "・" + partner + "国際特許事務所";
                default:
                    return word + "特許業務法人";
            }
        case OfficeKind::Company: {
            const std::string company = dice.Pick(kCompanies);
            return dice.Percent(60) ? "株式会社" + company + " 知的財産部"
                                    : company + "株式会社 知的財産部";
        }
        case OfficeKind::Law:
            return f + "・" + partner + "法律特許事務所";
    }
    return f + "特許事務所";
}

std::string Block(Dice& dice) {
    // The initializers run left to right, so the three throws have a fixed order. With 2, 14 and 5
    // the result is ２丁目１４番５号 or ２－１４－５.
    const uint32_t a = 1 + dice.Below(5), b = 1 + dice.Below(20), c = 1 + dice.Below(30);
    if (dice.Percent(20)) {
        return FullWidthDigits(Number(a)) + "丁目" + FullWidthDigits(Number(b)) + "番" +
               FullWidthDigits(Number(c)) + "号";
    }
    return FullWidthDigits(Number(a) + "-" + Number(b) + "-" + Number(c));
}

std::string Street(Dice& dice, const Place& place, const NamePart& family) {
    std::string street = place.locality + Block(dice);
    if (dice.Percent(70)) {
        const std::string building =
            dice.Percent(15) ? std::string(family.kanji) + "ビル" : dice.Pick(kBuildings);
        street += "　" + building + FullWidthDigits(Number(1 + dice.Below(25))) + "階";
    }
    return street;
}

// The result must end with the street exactly as passed in, since MakeOffice cuts it off by length
// when an office moves.
std::string Address(Dice& dice, const Place& place, const std::string& street) {
    const std::string postcode = place.postcode;
    const uint32_t style = dice.Below(100);
    // A place without a postcode, or 2 rolls in 100, gives the bare street. Rolls 2 to 11 put an
    // ASCII space after the postcode, the rest a full-width one.
    if (postcode.empty() || style < 2) {
        return street;
    }
    return "〒" + postcode + (style < 12 ? " " : "　") + street;
}

// Japanese numbers have ten digits with the dialling code; abroad they are
// written the international way.
std::string Phone(Dice& dice, const std::string& code) {
    if (code.starts_with("+")) {
        return code + " " + Digits(dice, 3) + " " + Digits(dice, 4);
    }
    // The exchange fills what the code and the last four digits leave of ten: 03 leaves four
    // digits, a four-digit code two. The code can have at most five digits, as the exchange has at
    // least one.
    const int exchange = 10 - static_cast<int>(code.size()) - 4;
    // Exchange numbers never begin with 0 or 1.
    const std::string head(1, static_cast<char>('2' + dice.Below(8)));
    return FullWidthDigits(code + "-" + head + Digits(dice, exchange - 1) + "-" + Digits(dice, 4));
}

Office MakeOffice(const AttorneySeed& seed) {
    Dice dice(seed.office, kOfficeSalt);
    Office office;
    office.kind = KindOf(dice);
    office.family = dice.Pick(kFamilyNames);
    office.name = OfficeName(dice, office.kind, office.family, seed.comma_in_office);
    const auto places = PlacesOf(seed.area);
    // Needs at least one place for the area.
    const Place& place = places[dice.Below(static_cast<uint32_t>(places.size()))];
    const std::string street = Street(dice, place, office.family);
    office.address = Address(dice, place, street);
    office.phone = Phone(dice, place.phone_code);
    if (dice.Percent(85)) {
        office.fax = Phone(dice, place.phone_code);
    }
    if (seed.address_version > 0) {
        // A move has its own dice, so the office's other details stay as first thrown. The key
        // packs both numbers: office 5 at version 2 gives 5 * 65536 + 2 = 327682, and versions
        // must stay below 65536 to keep offices apart. The new street is in the same place, so
        // postcode and dialling code still fit.
        Dice moved(uint64_t{seed.office} << 16 | seed.address_version, kStreetSalt);
        // The address ends with its street; the postcode before it stays.
        office.address.resize(office.address.size() - street.size());
        office.address += Street(moved, place, office.family);
    }
    if (seed.phone_version > 0) {
        // Only the phone is thrown again; the fax keeps its number.
        Dice renumbered(uint64_t{seed.office} << 16 | seed.phone_version, kPhoneSalt);
        office.phone = Phone(renumbered, place.phone_code);
    }
    return office;
}

std::string WorkForm(OfficeKind kind, bool founder) {
    switch (kind) {
        case OfficeKind::Own:
        case OfficeKind::International:
            return founder ? "経営者（個人事務所）" : "勤務（特許事務所）";
        case OfficeKind::Corporation:
            return founder ? "経営者（特許業務法人）" : "勤務（特許業務法人）";
        case OfficeKind::Company:
            // A company has no founder's form, so the flag makes no difference here.
            return "勤務（企業）";
        case OfficeKind::Law:
            return founder ? "経営者（法律事務所）" : "勤務（法律事務所）";
    }
    return "勤務";
}

void SetName(Dice& dice, const AttorneySeed& seed, const Office& office, Attorney& a) {
    // A founder bears the family name in the office's record and takes no throw for it.
    NamePart family = seed.founder ? office.family : dice.Pick(kFamilyNames);
    if (seed.rare_kanji_name) {
        // Replaced after the throw, so this flag leaves the later throws as they were.
        family = kRareKanjiFamily;
    }
    const bool female = dice.Percent(25);
    const NamePart given = female ? dice.Pick(kFemaleNames) : dice.Pick(kMaleNames);
    std::string kanji = family.kanji, kana = family.kana;
    if (female && dice.Percent(20)) {
        // The name before marriage, which the directory shows in parentheses.
        const NamePart& before = dice.Pick(kFamilyNames);
        kanji += std::string("（") + before.kanji + "）";
        kana += std::string("(") + before.kana + ")";
    }
    a.name = kanji + "　" + given.kanji;
    a.reading = kana + " " + given.kana;
}

std::string Specialities(Dice& dice, bool quoted) {
    if (quoted) {
        // Returns before any throw, so the fields and dates that follow differ from those the same
        // number gives without the flag.
        return "特許 \"AI関連発明\" 商標";
    }
    if (dice.Percent(15)) {
        return {};
    }
    std::string out;
    const uint32_t start = dice.Below(static_cast<uint32_t>(kSpecialities.size()));
    const uint32_t count = 1 + dice.Below(4);
    // Takes neighbouring entries and stops at the table's end: a start on the last entry yields
    // one speciality even when the count is 4.
    for (uint32_t i = 0; i < count && start + i < kSpecialities.size(); ++i) {
        out += (out.empty() ? "" : " ") + std::string(kSpecialities[start + i]);
    }
    return out;
}

std::vector<std::string> Fields(Dice& dice) {
    std::vector<std::string> out;
    const uint32_t count = 1 + dice.Below(4);
    uint32_t at = dice.Below(static_cast<uint32_t>(kFields.size()));
    for (uint32_t i = 0; i < count; ++i) {
        out.emplace_back(kFields[at]);
        // Steps one or two entries on and wraps round. Four entries span at most six steps, so
        // they stay distinct while the table has more than six.
        at = (at + 1 + dice.Below(2)) % kFields.size();
    }
    return out;
}

std::string EraDate(int year, int month, int day) {
    std::string era = "昭和";
    int era_year = year - 1925;
    // The month decides within 2019: April is 平成31年, May 令和1年. For 1980 the first offset gives
    // 昭和55年.
    if (year > 2019 || (year == 2019 && month >= 5)) {
        era = "令和";
        era_year = year - 2018;
    } else if (year >= 1989) {
        era = "平成";
        era_year = year - 1988;
    }
    return era + Number(era_year) + "年" + Number(month) + "月" + Number(day) + "日";
}

void SetRegistration(Dice& dice, uint32_t number, int newcomer, Attorney& a) {
    // A permutation of the attorney numbers keeps registration numbers unique;
    // older numbers belong to earlier registrations.
    const uint32_t rank = (number * 7919 + 3) % 20000;
    a.registration_number =
        newcomer < 0 ? Number(10000 + rank) : Number(kNewcomerFirstNumber + newcomer);
    const int year = newcomer < 0 ? 1975 + static_cast<int>(rank * 49 / 20000) : kNewcomerYear;
    const int month = 1 + static_cast<int>(dice.Below(12));
    // Stopping at 28 makes the day valid in every month.
    const int day = 1 + static_cast<int>(dice.Below(28));
    if (dice.Percent(25)) {
        a.registration_date = EraDate(year, month, day);
    } else {
        char text[32];
        std::snprintf(text, sizeof text, "%04d年%02d月%02d日", year, month, day);
        a.registration_date = text;
    }
    // Counts full months up to the first of the closing month, so a start after the first loses
    // one. For 15 June 1994: 30 * 12 - 2 - 1 = 357, written as 29 years 9 months. The latest
    // start, late December 2023, still gives 3, so the count is never negative.
    const int months = (kTodayYear - year) * 12 + (kTodayMonth - month) - (day > 1 ? 1 : 0);
    a.period = Number(months / 12) + "年 " + Number(months % 12) + "ヶ月";
}

void SetQualifications(Dice& dice, Attorney& a) {
    const uint32_t roll = dice.Below(100);
    a.qualification_ground = roll < 85   ? "弁理士試験合格"
                             : roll < 94 ? "特許庁審査官・審判官経験"
                                         : "弁護士資格";
    // The same bound as for the ground above: whoever qualified as a lawyer must also list it
    // here. Change the two together.
    if (roll >= 94) {
        a.other_qualifications = "弁護士";
    } else {
        a.other_qualifications = dice.Percent(70) ? "なし" : dice.Pick(kOtherQualifications);
    }
}

}  // namespace

Attorney ComposeAttorney(const AttorneySeed& seed) {
    const Office office = MakeOffice(seed);
    Dice dice(seed.number, kPersonSalt);
    Attorney a;
    a.home_area = seed.area;
    SetName(dice, seed, office, a);
    a.office = office.name;
    a.address = office.address;
    a.phone = office.phone;
    a.fax = office.fax;
    a.work_form = WorkForm(office.kind, seed.founder);
    a.specialities = Specialities(dice, seed.quote_in_value);
    a.fields = Fields(dice);
    SetRegistration(dice, seed.number, seed.newcomer, a);
    SetQualifications(dice, a);
    return a;
}

}  // namespace palvenor::standin
