// Reading back a full-scale previous result file (every entry of the
// stand-in's full directory, about 11,800 records) in each form, as an
// update run starts with it; the files are made with the program's writers.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/run/excel_book.h"
#include "core/run/previous_file.h"
#include "core/run/result_file.h"
#include "core/system/file_system.h"
#include "standin/directory.h"

namespace {

using palvenor::Column;
using palvenor::FileForm;
using palvenor::Record;

const std::string kSite = "http://127.0.0.1:8080";

// A record with the attorney's values in their columns, the lines of a
// multi-line value joined as the detail page's scan does.
Record RecordOf(const palvenor::standin::Attorney& a) {
    Record record;
    auto set = [&](Column column, const std::string& value) { Field(record, column) = value; };
    set(Column::RegistrationNumber, a.registration_number);
    set(Column::Name, a.name);
    set(Column::NameReading, a.reading);
    set(Column::Office, a.office);
    set(Column::Address, a.address);
    set(Column::Phone, a.phone);
    set(Column::Fax, a.fax);
    set(Column::WorkForm, a.work_form);
    set(Column::Specialities, a.specialities);
    std::string fields;
    for (const std::string& field : a.fields) {
        fields += (fields.empty() ? "" : " ") + field;
    }
    set(Column::FieldsHandled, fields);
    set(Column::RegistrationDate, a.registration_date);
    set(Column::RegistrationPeriod, a.period);
    set(Column::QualificationGround, a.qualification_ground);
    set(Column::OtherQualifications, a.other_qualifications);
    set(Column::PageUrl, kSite + palvenor::standin::DetailTarget(a));
    return record;
}

// The full directory's result file in the form, made once per form.
std::string FullFile(FileForm form) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    const palvenor::FileFormInfo& info = palvenor::InfoOf(form);
    const std::string path =
        (dir / ("palvenor-bench-previous-" + std::string(info.option) + info.extension)).string();
    const std::string csv = form == FileForm::kXlsx ? path + ".records" : path;
    palvenor::ResultFile file;
    bool written = file.Open(csv, palvenor::CsvTextOf(form)).ok() && file.WriteHeader().ok();
    const auto& directory = palvenor::standin::DirectoryFor(palvenor::standin::Scale::Full);
    for (int area = 0; area < palvenor::kAreaCount && written; ++area) {
        for (const auto& attorney : directory.AreaEntries(area)) {
            written = written && file.WriteRecord(RecordOf(attorney)).ok();
        }
    }
    written = file.Close().ok() && written;
    if (written && form == FileForm::kXlsx) {
        written = palvenor::WriteExcelBook(csv, path).ok();
        static_cast<void>(palvenor::RemoveFile(csv));
    }
    return written ? path : std::string();
}

void BM_ReadPreviousFile(benchmark::State& state) {
    const auto form = static_cast<FileForm>(state.range(0));
    const std::string path = FullFile(form);
    if (path.empty()) {
        state.SkipWithError("the file could not be written");
        return;
    }
    size_t records = 0;
    for (auto _ : state) {
        palvenor::Result<palvenor::PreviousFile> read = palvenor::ReadPreviousFile(path, kSite);
        if (!read.ok()) {
            state.SkipWithError("the file was not read back");
            break;
        }
        records = read->records.size();
    }
    state.counters["records"] = static_cast<double>(records);
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    state.SetLabel(palvenor::InfoOf(form).option);
    std::filesystem::remove(path);
}
BENCHMARK(BM_ReadPreviousFile)
    ->Arg(static_cast<int>(FileForm::kShiftJisCsv))
    ->Arg(static_cast<int>(FileForm::kUtf8Csv))
    ->Arg(static_cast<int>(FileForm::kXlsx))
    ->Unit(benchmark::kMillisecond)
    // Once each: making the file again for more rounds would cost more than the rounds.
    ->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
