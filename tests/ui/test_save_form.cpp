// The result file's form as the save dialog's type list gives it: the run
// writes the chosen type under its extension, and the next dialog opens with
// the type last picked.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "core/config/output_name.h"
#include "core/system/file_names.h"
#include "fake_window.h"
#include "file_text.h"
#include "model_files.h"
#include "scripted_desktop.h"
#include "ui/run_model.h"

namespace palvenor::ui::test {
namespace {

namespace fs = std::filesystem;
using palvenor::test::ReadFile;
using palvenor::test::Utf8Path;

class SaveFormTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/palvenor-form-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        setenv("PALVENOR_SITE_BASE", "http://127.0.0.1:9", 1);
        palvenor::test::PointModelFiles(dir_ + "/kst.ini", dir_);
        fs::create_directories(Utf8Path(Folder()));
        window_.ticked = {0};
    }
    void TearDown() override {
        EXPECT_EQ(desktop_.unscripted, 0);
        palvenor::test::ForgetModelFiles();
        fs::remove_all(Utf8Path(dir_));
    }

    // A Japanese folder with a space, as the users have them.
    std::string Folder() const { return dir_ + "/保存 先"; }
    RunModel& Model() {
        if (!model_) {
            model_ = std::make_unique<RunModel>(window_, desktop_, worker_);
        }
        return *model_;
    }
    // Start, the name typed and the type picked in the dialog (nullopt: left
    // as it opened), and the run's end once it has started.
    void Save(const std::string& name, std::optional<FileForm> picked) {
        desktop_.save_paths.push_back(Folder() + "/" + name);
        if (picked) {
            desktop_.save_forms.push_back(*picked);
        }
        if (Model().StartClicked()) {
            RunOutcome outcome;
            outcome.output_opened = true;
            Model().OnRunFinished(outcome);
        }
    }
    SaveRequest LastRequest() const {
        for (auto call = desktop_.calls.rbegin(); call != desktop_.calls.rend(); ++call) {
            if (call->kind == DesktopCall::Kind::SaveDialog) {
                return call->save;
            }
        }
        ADD_FAILURE() << "no save dialog";
        return {};
    }
    std::string StateFile() const { return dir_ + "/state.ini"; }

    std::string dir_;
    FakeWindow window_;
    ScriptedDesktop desktop_;
    FakeWorker worker_;
    std::unique_ptr<RunModel> model_;
};

// The run writes the type picked, under the type's extension: appended to a
// name typed without it, or with another form's, whatever the letter case.
TEST_F(SaveFormTest, ChosenTypeGivesTheRunItsFormAndExtension) {
    struct Case {
        const char* typed;
        FileForm picked;
        const char* written;
    };
    const Case cases[] = {
        {"弁理士一覧", FileForm::kXlsx, "弁理士一覧.xlsx"},
        {"弁理士一覧.xlsx", FileForm::kXlsx, "弁理士一覧.xlsx"},
        {"一覧.XLSX", FileForm::kXlsx, "一覧.XLSX"},
        {"弁理士一覧.csv", FileForm::kXlsx, "弁理士一覧.csv.xlsx"},
        {"弁理士一覧", FileForm::kUtf8Csv, "弁理士一覧.csv"},
        {"弁理士一覧.xlsx", FileForm::kUtf8Csv, "弁理士一覧.xlsx.csv"},
        {"弁理士一覧", FileForm::kShiftJisCsv, "弁理士一覧.csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        worker_.started.clear();
        Save(c.typed, c.picked);
        ASSERT_EQ(worker_.started.size(), 1u);
        EXPECT_EQ(worker_.started[0].output_path, Folder() + "/" + c.written);
        EXPECT_EQ(worker_.started[0].form, c.picked);
        EXPECT_EQ(Model().OutputPath(), Folder() + "/" + c.written);
    }
}

// The next dialog, in this window or the next one started, opens with the
// type last picked and the default name in its extension; a dialog
// cancelled or left as it opened changes nothing.
TEST_F(SaveFormTest, NextDialogOpensWithTheTypeLastPicked) {
    struct Step {
        const char* name;
        bool restart;                    // a new window before the step
        std::optional<FileForm> picked;  // nullopt: the type left alone
        bool cancel;
        FileForm opened;
        const char* offered;
    };
    const Step steps[] = {
        {"first start", false, FileForm::kXlsx, false, FileForm::kShiftJisCsv, "弁理士一覧.csv"},
        {"after picking xlsx", false, std::nullopt, false, FileForm::kXlsx, "弁理士一覧.xlsx"},
        {"after a restart", true, std::nullopt, true, FileForm::kXlsx, "弁理士一覧.xlsx"},
        {"after a cancel", false, FileForm::kUtf8Csv, false, FileForm::kXlsx, "弁理士一覧.xlsx"},
        {"after picking utf8", true, std::nullopt, false, FileForm::kUtf8Csv, "弁理士一覧.csv"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.restart) {
            model_.reset();
        }
        if (step.cancel) {
            desktop_.save_paths.push_back(std::nullopt);
            EXPECT_FALSE(Model().StartClicked());
        } else {
            Save("結果", step.picked);
        }
        EXPECT_EQ(LastRequest().form, step.opened);
        EXPECT_EQ(LastRequest().file_name, step.offered);
        EXPECT_EQ(
            LastRequest().types,
            (std::vector<FileForm>{FileForm::kShiftJisCsv, FileForm::kUtf8Csv, FileForm::kXlsx}));
    }
    EXPECT_NE(ReadFile(StateFile()).find("FileForm=utf8"), std::string::npos)
        << ReadFile(StateFile());
}

// What the state file holds, written by hand or by another version: a word
// no form has opens the dialog with the default type.
TEST_F(SaveFormTest, RememberedTypeAsTheStateFileHoldsIt) {
    struct Case {
        const char* state;
        FileForm opened;
        const char* offered;
    };
    const Case cases[] = {
        {"[Window]\r\nFileForm=xlsx\r\n", FileForm::kXlsx, "弁理士一覧.xlsx"},
        {"[Window]\r\nFileForm=utf8\r\nLastFolder=\r\n", FileForm::kUtf8Csv, "弁理士一覧.csv"},
        {"[Window]\r\nFileForm=excel\r\n", FileForm::kShiftJisCsv, "弁理士一覧.csv"},
        {"[Window]\r\nFileForm=\r\n", FileForm::kShiftJisCsv, "弁理士一覧.csv"},
        {"[Other]\r\nFileForm=xlsx\r\n", FileForm::kShiftJisCsv, "弁理士一覧.csv"},
        {"", FileForm::kShiftJisCsv, "弁理士一覧.csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        std::ofstream(Utf8Path(StateFile()), std::ios::binary) << c.state;
        desktop_.save_paths.push_back(std::nullopt);
        EXPECT_FALSE(Model().StartClicked());
        EXPECT_EQ(LastRequest().form, c.opened);
        EXPECT_EQ(LastRequest().file_name, c.offered);
    }
}

// The dialogs' overwrite question gives way to the model's for the file the
// run would write, found by the chosen type's extension.
TEST(ModelAsksAboutTest, ComparesThePathTheChosenTypeGives) {
    // Full paths, as the model lists them.
    const SaveRequest request{"t", {}, FileForm::kShiftJisCsv,
                              "",  "", {FullPath("/保存 先/一覧.xlsx")}};
    struct Case {
        const char* chosen;
        FileForm form;
        bool asks;
    };
    const Case cases[] = {
        {"/保存 先/一覧", FileForm::kXlsx, true},
        {"/保存 先/一覧.xlsx", FileForm::kXlsx, true},
        {"/保存 先/一覧", FileForm::kShiftJisCsv, false},
        {"/保存 先/一覧.xlsx", FileForm::kUtf8Csv, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        EXPECT_EQ(ModelAsksAbout(request, {c.chosen, c.form}), c.asks);
    }
}

}  // namespace
}  // namespace palvenor::ui::test
