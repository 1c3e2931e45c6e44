// The result file's name for each form, and the command line's words for the
// forms.
#include <gtest/gtest.h>

#include "core/config/output_name.h"

namespace palvenor {
namespace {

struct NameCase {
    const char* given;
    FileForm form;
    const char* expected;
};

// The extension is added unless the name already ends in the form's own, in small or capital
// letters. Any other ending counts as part of the name, so "data.txt" becomes "data.txt.csv", and
// a dot in a folder name, after which either kind of slash follows, is not taken for an extension.
TEST(OutputName, ExtensionFollowsTheForm) {
    const NameCase cases[] = {
        {"弁理士一覧", FileForm::kShiftJisCsv, "弁理士一覧.csv"},
        {"弁理士一覧.csv", FileForm::kUtf8Csv, "弁理士一覧.csv"},
        {"data.CSV", FileForm::kShiftJisCsv, "data.CSV"},
        {"data.txt", FileForm::kShiftJisCsv, "data.txt.csv"},
        {"弁理士一覧", FileForm::kXlsx, "弁理士一覧.xlsx"},
        {"弁理士一覧.XLSX", FileForm::kXlsx, "弁理士一覧.XLSX"},
        {"弁理士一覧.csv", FileForm::kXlsx, "弁理士一覧.csv.xlsx"},
        {"保存 先.d/一覧", FileForm::kUtf8Csv, "保存 先.d/一覧.csv"},
        {"C:\\保存 先.d\\一覧", FileForm::kXlsx, "C:\\保存 先.d\\一覧.xlsx"},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(WithFormExtension(c.given, c.form), c.expected) << c.given;
    }
}

// The words match exactly, capitals included, and an unknown or empty word gives no form.
TEST(OutputName, OptionWordsNameEachFormOnce) {
    EXPECT_EQ(FileFormFromOption("sjis"), FileForm::kShiftJisCsv);
    EXPECT_EQ(FileFormFromOption("utf8"), FileForm::kUtf8Csv);
    EXPECT_EQ(FileFormFromOption("xlsx"), FileForm::kXlsx);
    for (const char* word : {"", "SJIS", "utf-8", "csv", "xls"}) {
        EXPECT_EQ(FileFormFromOption(word), std::nullopt) << word;
    }
    // Pins the table's order: Shift_JIS CSV comes first.
    EXPECT_EQ(kFileForms.front().form, FileForm::kShiftJisCsv);
}

}  // namespace
}  // namespace palvenor
