// The CSV file: bytes of the header and the records, line ends, failures.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/cp932.h"
#include "core/result_file.h"
#include "engine_fixture.h"

namespace palvenor {
namespace {

using test::ReadFile;

class ResultFileTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = test::MakeTempDir(); }
    void TearDown() override {
        // A test here takes away the write permission of the folder. It must be given back before
        // the removal, which cannot delete files from a read-only folder.
        chmod(dir_.c_str(), 0700);
        std::filesystem::remove_all(dir_);
    }
    std::string dir_;
};

TEST_F(ResultFileTest, HeaderOnly) {
    ResultFile file;
    ASSERT_TRUE(file.Open(dir_ + "/a.csv"));
    ASSERT_TRUE(file.WriteHeader());
    ASSERT_TRUE(file.Close());
    // Read only after Close(), since until then written bytes may still sit in a buffer.
    const std::string bytes = ReadFile(dir_ + "/a.csv");
    // 登録番号 in code page 932, no byte-order mark before it.
    EXPECT_EQ(bytes.substr(0, 9), "\"\x93\x6F\x98\x5E\x94\xD4\x8D\x86");
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    // The first line feed is also the last byte, so the header is a single line.
    EXPECT_EQ(bytes.find('\n'), bytes.size() - 1);
    // Sixteen quoted names, no comma after the last one.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), ','), 15);
    EXPECT_EQ(bytes.substr(bytes.size() - 3), "\"\r\n");
    // The literal is UTF-8 while the file is in code page 932, so it is converted before the
    // search.
    EXPECT_NE(bytes.find(Utf8ToAnsi("\"通算登録機関\"")), std::string::npos);
    EXPECT_NE(bytes.find("\"FAX"), std::string::npos);
}

// Two fields give "","", with a comma after the last one too, as record lines have it.
std::string EmptyFields(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        s += "\"\",";
    }
    return s;
}

// Unlike the header, a record ends in a comma after its last field. A quote inside a value is
// doubled, so say "hi" is written as "say ""hi""" and a comma needs no more than the quotes around
// the field.
TEST_F(ResultFileTest, RecordLines) {
    struct Case {
        const char* name;
        int column;
        std::string value;
        std::string field;  // as written
    };
    const Case cases[] = {
        {"empty", 0, "", "\"\","},
        {"plain", 0, "12345", "\"12345\","},
        {"comma stays inside", 3, "A, B", "\"A, B\","},
        {"quote doubled", 14, "say \"hi\"", "\"say \"\"hi\"\"\","},
        {"quotes at both ends", 2, "\"\"x\"", "\"\"\"\"\"x\"\"\","},
        {"address", 15, "http://h/x?a=1&b=2", "\"http://h/x?a=1&b=2\","},
    };
    for (const Case& c : cases) {
        Record record;
        record[c.column] = c.value;
        // Places the field among empty ones: with sixteen columns, column 3 has three before it
        // and twelve after, and column 15 has none after.
        const std::string expected =
            EmptyFields(c.column) + c.field + EmptyFields(kColumnCount - 1 - c.column);
        EXPECT_EQ(ResultFile::RecordLine(record), expected) << c.name;
        // Reads the expected line back with the tests' own parser, which guards against a mistake
        // in the table itself.
        EXPECT_EQ(test::RecordFields(expected)[c.column], c.value) << c.name;
    }
}

TEST_F(ResultFileTest, SecondOpenTruncates) {
    const std::string path = dir_ + "/a.csv";
    {
        // The inner scope ends the first file before the same path is opened again. Were the
        // second open to append, "first" would still be found in the file.
        ResultFile file;
        ASSERT_TRUE(file.Open(path));
        Record r;
        r[0] = "first";
        file.WriteHeader();
        file.WriteRecord(r);
    }
    ResultFile file;
    ASSERT_TRUE(file.Open(path));
    file.WriteHeader();
    file.Close();
    EXPECT_EQ(ReadFile(path), ResultFile::HeaderLine() + "\r\n");
}

TEST_F(ResultFileTest, UnopenedFileWritesNothing) {
    chmod(dir_.c_str(), 0500);
    ResultFile file;
    // Root is not held back by permission bits, so the refusal can only be expected of other
    // users.
    if (geteuid() != 0) {
        EXPECT_FALSE(file.Open(dir_ + "/a.csv"));
    }
    ResultFile never_opened;
    EXPECT_FALSE(never_opened.WriteHeader());
    EXPECT_FALSE(never_opened.WriteRecord(Record{}));
    // Closing a file that was never opened succeeds, as there is no data that could have been
    // lost.
    EXPECT_TRUE(never_opened.Close());
    EXPECT_FALSE(ResultFile().Open(dir_ + "/missing/a.csv"));
}

TEST_F(ResultFileTest, FullDeviceIsDetected) {
    ResultFile file;
    ASSERT_TRUE(file.Open("/dev/full"));
    // Linux lets /dev/full be opened but fails each write to it for lack of space. A line this
    // short may stay buffered until the close, so its result is not checked here; Close() has to
    // report the loss and WriteFailed() has to remember it.
    file.WriteHeader();
    EXPECT_FALSE(file.Close());
    EXPECT_TRUE(file.WriteFailed());
}

}  // namespace
}  // namespace palvenor
