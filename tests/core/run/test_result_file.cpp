// The CSV file: bytes of the header and the records, line ends, failures.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/run/result_file.h"
#include "core/site/record.h"
#include "core/system/file_system.h"
#include "core/text/cp932.h"
#include "engine_fixture.h"

namespace palvenor {
namespace {

using test::ReadFile;

class ResultFileTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = test::MakeTempDir(); }
    void TearDown() override {
        chmod(dir_.c_str(), 0700);
        std::filesystem::remove_all(dir_);
    }
    std::string dir_;
};

TEST_F(ResultFileTest, HeaderOnly) {
    ResultFile file;
    ASSERT_TRUE(file.Open(dir_ + "/a.csv").ok());
    ASSERT_TRUE(file.WriteHeader().ok());
    ASSERT_TRUE(file.Close().ok());
    const std::string bytes = ReadFile(dir_ + "/a.csv");
    // 登録番号 in code page 932, no byte-order mark before it.
    EXPECT_EQ(bytes.substr(0, 9), "\"\x93\x6F\x98\x5E\x94\xD4\x8D\x86");
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    EXPECT_EQ(bytes.find('\n'), bytes.size() - 1);
    // Sixteen quoted names, no comma after the last one.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), ','), 15);
    EXPECT_EQ(bytes.substr(bytes.size() - 3), "\"\r\n");
    EXPECT_NE(bytes.find(Utf8ToCp932("\"通算登録機関\"")), std::string::npos);
    EXPECT_NE(bytes.find("\"FAX"), std::string::npos);
}

std::string EmptyFields(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        s += "\"\",";
    }
    return s;
}

TEST_F(ResultFileTest, RecordLines) {
    struct Case {
        const char* name;
        Column column;
        std::string value;
        std::string field;  // as written
    };
    const Case cases[] = {
        {"empty", Column::RegistrationNumber, "", "\"\","},
        {"plain", Column::RegistrationNumber, "12345", "\"12345\","},
        {"comma stays inside", Column::Office, "A, B", "\"A, B\","},
        {"quote doubled", Column::OtherQualifications, "say \"hi\"", "\"say \"\"hi\"\"\","},
        {"quotes at both ends", Column::NameReading, "\"\"x\"", "\"\"\"\"\"x\"\"\","},
        {"address", Column::PageUrl, "http://h/x?a=1&b=2", "\"http://h/x?a=1&b=2\","},
    };
    const std::string path = dir_ + "/records.csv";
    ResultFile file;
    ASSERT_TRUE(file.Open(path).ok());
    for (const Case& c : cases) {
        Record record;
        Field(record, c.column) = c.value;
        ASSERT_TRUE(file.WriteRecord(record).ok());
    }
    ASSERT_TRUE(file.Close().ok());
    std::string written = ReadFile(path);
    for (const Case& c : cases) {
        const int column = static_cast<int>(ColumnIndex(c.column));
        const std::string expected =
            EmptyFields(column) + c.field + EmptyFields(kColumnCount - 1 - column) + "\r\n";
        EXPECT_EQ(written.substr(0, expected.size()), expected) << c.name;
        EXPECT_EQ(test::RecordFields(expected)[column], c.value) << c.name;
        written.erase(0, expected.size());
    }
    EXPECT_EQ(written, "");
}

TEST_F(ResultFileTest, SecondOpenTruncates) {
    const std::string path = dir_ + "/a.csv";
    {
        ResultFile file;
        ASSERT_TRUE(file.Open(path).ok());
        Record r;
        Field(r, Column::RegistrationNumber) = "first";
        ASSERT_TRUE(file.WriteHeader().ok());
        ASSERT_TRUE(file.WriteRecord(r).ok());
    }
    ResultFile file;
    ASSERT_TRUE(file.Open(path).ok());
    ASSERT_TRUE(file.WriteHeader().ok());
    ASSERT_TRUE(file.Close().ok());
    EXPECT_EQ(ReadFile(path), test::HeaderOnlyFile(dir_));
}

TEST_F(ResultFileTest, UnopenedFileWritesNothing) {
    chmod(dir_.c_str(), 0500);
    if (geteuid() != 0) {
        const Status opened = ResultFile().Open(dir_ + "/a.csv");
        ASSERT_FALSE(opened.ok());
        EXPECT_EQ(opened.error().kind, ErrorKind::kPermissionDenied);
    }
    ResultFile never_opened;
    EXPECT_FALSE(never_opened.WriteHeader().ok());
    EXPECT_FALSE(never_opened.WriteRecord(Record{}).ok());
    EXPECT_TRUE(never_opened.Close().ok());
    const std::string missing = dir_ + "/missing/a.csv";
    const Status opened = ResultFile().Open(missing);
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error().kind, ErrorKind::kNoSuchFile);
    EXPECT_EQ(opened.error().detail, missing);
}

// Every line reaches the system as it is written, so the full disk shows at
// the line that did not fit, not later at the close.
TEST_F(ResultFileTest, FullDeviceIsDetectedAtTheLine) {
    ResultFile file;
    ASSERT_TRUE(file.Open("/dev/full").ok());
    const Status written = file.WriteHeader();
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().kind, ErrorKind::kDiskFull);
    EXPECT_EQ(written.error().detail, "/dev/full");
}

// Going on keeps the bytes a journal vouches for, and only while they are
// still those bytes, read on the handle that cuts: a file changed since is
// left exactly as it is.
TEST_F(ResultFileTest, ContinueKeepsOnlyTheBytesStillVouchedFor) {
    const std::string kept = "\"登録番号\"\r\n\"1\",\r\n";
    RunningHash hash;
    hash.Add(kept);
    const auto length = static_cast<std::int64_t>(kept.size());
    const struct {
        const char* name;
        std::string content;
        bool goes_on;
    } cases[] = {
        {"a record cut short after them", kept + "\"2\",\"half", true},
        {"exactly them", kept, true},
        {"changed before their end", "X" + kept.substr(1) + "\"2\",\r\n", false},
        {"shorter than them", kept.substr(0, kept.size() - 1), false},
    };
    const std::string path = dir_ + "/弁理士 一覧.csv";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::FILE* file = OpenStream(path, "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::fwrite(c.content.data(), 1, c.content.size(), file), c.content.size());
        std::fclose(file);

        ResultFile output;
        const Status continued = output.Continue(path, CsvText::kCp932, length, hash.value());
        EXPECT_EQ(continued.ok(), c.goes_on);
        if (c.goes_on) {
            EXPECT_EQ(output.length(), length);
            EXPECT_TRUE(output.WriteRecord(Record{}).ok());
        } else {
            EXPECT_EQ(continued.error().kind, ErrorKind::kOutputChanged);
        }
        EXPECT_TRUE(output.Close().ok());
        std::string empty_record;
        for (int i = 0; i < kColumnCount; ++i) {
            empty_record += "\"\",";
        }
        EXPECT_EQ(test::ReadFile(path), c.goes_on ? kept + empty_record + "\r\n" : c.content);
    }
}

}  // namespace
}  // namespace palvenor
