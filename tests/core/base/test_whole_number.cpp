/*
 * Checks that ParseWholeNumber takes a whole string of decimal digits within an inclusive range
 * and gives an empty optional for signs, spaces, units or overflow.
 */
#include <gtest/gtest.h>

#include <optional>

#include "core/base/whole_number.h"

namespace palvenor {
namespace {

// Values people type: --delay-ms, area indexes, test settings.
TEST(ParseWholeNumber, DigitsOnlyWithinTheRange) {
    const struct {
        const char* text;
        std::optional<long long> value;  // within [0, 600000]
    } cases[] = {
        {"0", 0},
        {"250", 250},
        {"600000", 600000},
        {"600001", std::nullopt},
        {"-1", std::nullopt},
        {"", std::nullopt},
        {"+5", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"10ms", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseWholeNumber(c.text, 0, 600000), c.value) << '"' << c.text << '"';
    }
    // A minus sign passes when the range reaches below zero, so the sign alone does not rule out
    // "-1".
    EXPECT_EQ(ParseWholeNumber("-3", -5, 5), -3);
}

}  // namespace
}  // namespace palvenor
