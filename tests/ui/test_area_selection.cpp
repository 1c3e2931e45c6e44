// The area rules both windows draw: the select-all box and the ticks, the
// ticks of the settings file, and a failed save. A fake list stands for the
// window; the settings file is in a Japanese folder with a space.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/config/areas.h"
#include "file_text.h"
#include "model_files.h"
#include "ui/area_selection.h"

namespace palvenor::ui {
namespace {

namespace fs = std::filesystem;
using palvenor::test::Utf8Path;

// The list and box as a window shows them. Its setters stand for changes
// made from code: they run no handler, as the windows' own do not.
class FakeAreaView : public AreaView {
public:
    int AreaCount() const override { return static_cast<int>(ticks.size()); }
    bool AreaTicked(int index) const override { return ticks[index]; }
    void SetAreaTicked(int index, bool ticked) override { ticks[index] = ticked; }
    bool SelectAllTicked() const override { return box; }
    void SetSelectAllTicked(bool ticked) override { box = ticked; }
    void FocusAreaList() override { list_focused = true; }
    void SelectArea(int index) override { current = index; }
    void ReportSettingsNotSaved(const std::string& line) override { reports.push_back(line); }

    // A tick as 0/1 per area.
    std::string Pattern() const {
        std::string pattern;
        for (bool ticked : ticks) {
            pattern += ticked ? '1' : '0';
        }
        return pattern;
    }

    std::vector<bool> ticks = std::vector<bool>(kAreaCount, false);
    bool box = false;
    bool list_focused = false;
    int current = -1;
    std::vector<std::string> reports;
};

std::string WithCharAt(std::string pattern, size_t index, char c) {
    pattern[index] = c;
    return pattern;
}

const std::string kNone(kAreaCount, '0');
const std::string kAll(kAreaCount, '1');

class AreaSelectionTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/palvenor-areas-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        folder_ = dir_ + "/設定 フォルダー";
        fs::create_directories(Utf8Path(folder_));
        settings_ = folder_ + "/kst.ini";
        palvenor::test::PointModelFiles(settings_, dir_);
    }
    void TearDown() override {
        palvenor::test::ForgetModelFiles();
        fs::remove_all(Utf8Path(dir_));
    }
    void WriteSettings(const std::string& content) {
        std::ofstream(Utf8Path(settings_), std::ios::binary) << content;
    }
    std::string ReadSettings() const { return palvenor::test::ReadFile(settings_); }
    // The user ticks or unticks one area, and the window tells the rules.
    void Toggle(int index) {
        view_.ticks[index] = !view_.ticks[index];
        areas_.AreaChanged();
    }
    // The user clicks the box.
    void ClickBox() {
        view_.box = !view_.box;
        areas_.SelectAllChanged();
    }

    std::string dir_;
    std::string folder_;
    std::string settings_;
    FakeAreaView view_;
    AreaSelection areas_{view_};
};

// What a settings file gives the list: the ticks, the box, the current row.
TEST_F(AreaSelectionTest, LoadFollowsTheSettingsFile) {
    const auto area = [](const std::string& value) { return "[Config]\r\nArea=" + value + "\r\n"; };
    const struct {
        const char* name;
        const char* file;  // nullptr: no settings file
        std::string content;
        std::string ticked;
        bool box;
        int current;
    } cases[] = {
        {"no file", nullptr, "", kNone, false, 0},
        {"all 53", "", area(kAll), kAll, true, 0},
        {"third only", "", area(WithCharAt(kNone, 2, '1')), WithCharAt(kNone, 2, '1'), false, 2},
        {"single 1", "", area("1"), WithCharAt(kNone, 0, '1'), false, 0},
        {"2, x and space", "",
         area(WithCharAt(WithCharAt(WithCharAt(kAll, 4, '2'), 5, 'x'), 6, ' ')),
         WithCharAt(WithCharAt(WithCharAt(kAll, 4, '0'), 5, '0'), 6, '0'), false, 0},
        {"longer than 53", "", area(WithCharAt(kNone, 40, '1') + "1111"),
         WithCharAt(kNone, 40, '1'), false, 40},
        {"empty value", "", area(""), kNone, false, 0},
        {"no Config section", "", "[Other]\r\nArea=111\r\n", kNone, false, 0},
        {"no Area key", "", "[Config]\r\nSiteBase=http://127.0.0.1\r\n", kNone, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(Utf8Path(settings_));
        if (c.file != nullptr) {
            WriteSettings(c.content);
        }
        FakeAreaView view;
        AreaSelection areas(view);
        areas.Load();
        EXPECT_EQ(view.Pattern(), c.ticked);
        EXPECT_EQ(view.box, c.box);
        EXPECT_EQ(view.current, c.current);
        // All ticked is shown as a click on the box would: the list has the focus.
        EXPECT_EQ(view.list_focused, c.box);
    }
}

TEST_F(AreaSelectionTest, TheBoxSetsEveryArea) {
    view_.ticks[3] = true;
    ClickBox();
    EXPECT_EQ(view_.Pattern(), kAll);
    EXPECT_TRUE(view_.list_focused);
    ClickBox();
    EXPECT_EQ(view_.Pattern(), kNone);
}

TEST_F(AreaSelectionTest, TicksKeepTheBoxInStep) {
    ClickBox();
    ASSERT_EQ(view_.Pattern(), kAll);

    // Unticking one area unticks the box and nothing else.
    Toggle(10);
    EXPECT_FALSE(view_.box);
    EXPECT_EQ(view_.Pattern(), WithCharAt(kAll, 10, '0'));

    // Ticking the last unticked area ticks the box and nothing else.
    Toggle(10);
    EXPECT_TRUE(view_.box);
    EXPECT_EQ(view_.Pattern(), kAll);

    // With the box unticked, a tick that leaves others unticked changes nothing more.
    ClickBox();
    Toggle(7);
    EXPECT_FALSE(view_.box);
    EXPECT_EQ(view_.Pattern(), WithCharAt(kNone, 7, '1'));
    EXPECT_EQ(areas_.Ticked(), std::vector<int>{7});
}

TEST_F(AreaSelectionTest, SaveKeepsTheRestOfTheFileAndCutsAt53) {
    WriteSettings(
        "; kept as it is\r\n[Other]\r\nKey=Value\r\n[Config]\r\nSiteBase=http://127.0.0.1:9\r\n"
        "Area=" +
        std::string(60, '1') + "\r\n");
    areas_.Load();
    Toggle(5);
    areas_.Save();
    const std::string settings = ReadSettings();
    EXPECT_NE(settings.find("Area=" + WithCharAt(kAll, 5, '0') + "\r\n"), std::string::npos)
        << settings;
    EXPECT_EQ(settings.find(std::string(54, '1')), std::string::npos) << settings;
    for (const char* kept :
         {"; kept as it is", "[Other]", "Key=Value", "SiteBase=http://127.0.0.1:9"}) {
        EXPECT_NE(settings.find(kept), std::string::npos) << kept;
    }
    EXPECT_TRUE(view_.reports.empty());
}

// Without the settings file's folder nothing is written, and nothing told.
TEST_F(AreaSelectionTest, MissingFolderWritesNothing) {
    const std::string missing = dir_ + "/消えた フォルダー";
    palvenor::test::PointModelFiles(missing + "/kst.ini", dir_);
    Toggle(1);
    areas_.Save();
    EXPECT_FALSE(fs::exists(Utf8Path(missing)));
    EXPECT_TRUE(view_.reports.empty());
}

// A settings file that cannot be written is told once, with its path, and
// never stands in the way: the second failure says nothing.
TEST_F(AreaSelectionTest, FailedSaveIsToldOnce) {
    fs::create_directory(Utf8Path(settings_));  // a folder where the file should be
    Toggle(1);
    areas_.Save();
    areas_.Save();
    ASSERT_EQ(view_.reports.size(), 1u);
    EXPECT_EQ(view_.reports[0], "palvenor: could not write the settings file " + settings_ + "\n");
}

}  // namespace
}  // namespace palvenor::ui
