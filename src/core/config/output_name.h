// The result file's forms and the name the file gets: the window's save step
// and the command line both make it so.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace palvenor {

// How the records are written. kShiftJisCsv is the file every run wrote
// before there was a choice, and stays the default.
enum class FileForm { kShiftJisCsv, kUtf8Csv, kXlsx };

// One form as the user meets it: the command line's word, the name's
// extension and the save dialog's line for it (UTF-8).
struct FileFormInfo {
    FileForm form;
    const char* option;
    const char* extension;
    const char* dialog_filter;
};

// In the save dialog's order; the first is the default.
inline constexpr std::array<FileFormInfo, 3> kFileForms = {{
    {FileForm::kShiftJisCsv, "sjis", ".csv", "CSVファイル (*.csv)"},
    {FileForm::kUtf8Csv, "utf8", ".csv", "CSV (UTF-8) (*.csv)"},
    {FileForm::kXlsx, "xlsx", ".xlsx", "Excel ブック (*.xlsx)"},
}};

const FileFormInfo& InfoOf(FileForm form);
// The form a command-line word names ("sjis", "utf8", "xlsx"); nullopt for
// any other word.
std::optional<FileForm> FileFormFromOption(std::string_view word);

// Appends the form's extension unless the last path component already ends
// in it in any letter case ("data.txt" becomes "data.txt.csv", "data.CSV"
// stays).
std::string WithFormExtension(const std::string& path, FileForm form);

// The name a run's file gets when none is chosen: the default name with the
// form's extension.
std::string DefaultOutputName(FileForm form);

// Whether the last path component ends in the extension of any form, in
// any letter case.
bool HasFormExtension(const std::string& path);

// The name in the same folder with suffix put before the extension
// ("a/弁理士一覧.csv", "_変更" gives "a/弁理士一覧_変更.csv"); number > 1 adds
// " (number)" after the suffix.
std::string NameBeside(const std::string& path, const std::string& suffix, int number = 1);

// Where a run that writes over its previous file gathers the new one until
// it has finished (NameBeside with msg::kStagingSuffix).
std::string StagingPathFor(const std::string& output_path);

// WithFormExtension for the default form.
inline std::string WithCsvExtension(const std::string& path) {
    return WithFormExtension(path, FileForm::kShiftJisCsv);
}

}  // namespace palvenor
