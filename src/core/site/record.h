// One attorney's record: the sixteen columns of the result file, in file
// order, with their header names.
#pragma once

#include <array>
#include <cstddef>
#include <string>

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

}  // namespace palvenor
