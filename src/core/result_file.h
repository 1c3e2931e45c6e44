// The CSV result file: code page 932, CR LF, every field quoted.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/result.h"
#include "core/running_hash.h"

namespace palvenor {

// The columns in file order; ColumnNames below gives each its header.
enum class Column {
    RegistrationNumber,
    Name,
    NameReading,
    Office,
    Postcode,
    Address,
    Phone,
    Fax,
    WorkForm,
    Specialities,
    FieldsHandled,
    RegistrationDate,
    RegistrationPeriod,
    QualificationGround,
    OtherQualifications,
    PageUrl,
};

inline constexpr int kColumnCount = static_cast<int>(Column::PageUrl) + 1;

// Header names, UTF-8, in column order. RegistrationPeriod's header says 機関
// while the page label that fills it says 期間; files already in use carry
// this header, so it stays.
inline constexpr std::array<const char*, kColumnCount> ColumnNames = {
    "登録番号",
    "弁理士名",
    "弁理士名カナ",
    "事務所名",
    "事務所郵便番号",
    "事務所住所",
    "電話番号",
    "FAX番号",
    "事務所就業形態",
    "専門分野",
    "特許庁保有取扱分野情報",
    "登録年月日",
    "通算登録機関",
    "資格取得事由",
    "その他資格",
    "ページURL",
};

using Record = std::array<std::string, kColumnCount>;

constexpr size_t ColumnIndex(Column column) {
    return static_cast<size_t>(column);
}
inline std::string& Field(Record& record, Column column) {
    return record[ColumnIndex(column)];
}
inline const std::string& Field(const Record& record, Column column) {
    return record[ColumnIndex(column)];
}

class ResultFile {
public:
    ResultFile() = default;
    ResultFile(const ResultFile&) = delete;
    ResultFile& operator=(const ResultFile&) = delete;
    ~ResultFile();

    // Creates or truncates the file.
    Status Open(const std::string& path);
    // Opens an existing file to go on writing after its first length bytes,
    // whose hash is given; what follows them is cut off.
    Status Continue(const std::string& path, std::int64_t length, std::uint64_t hash);

    // Each fails when nothing could be written: the file is not open, or the
    // write failed.
    Status WriteHeader();
    Status WriteRecord(const Record& values);

    // What the file holds so far: its length and the hash of its bytes.
    std::int64_t length() const { return length_; }
    std::uint64_t hash() const { return hash_.value(); }

    // Waits until the system has put the written bytes on the disk.
    Status MakeDurable();

    // Flushes and closes. Closing a file that is not open succeeds and does
    // nothing.
    Status Close();

private:
    Status WriteLine(const std::string& line);

    std::FILE* file_ = nullptr;
    std::string path_;
    std::int64_t length_ = 0;
    RunningHash hash_;
};

}  // namespace palvenor
