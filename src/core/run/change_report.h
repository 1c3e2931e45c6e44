// What a run found against its previous result file, matched by office
// serial and serial, and the report of it beside the output.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/config/output_name.h"
#include "core/run/previous_file.h"
#include "core/run/run_host.h"

namespace palvenor {

// What a run listed: the records it wrote for listed entries, in file
// order, and the entries whose detail page failed. A failed entry was
// listed, so it is not gone; with no record of it, it is neither new nor
// changed: it counts nowhere.
struct ListedEntries {
    std::vector<PreviousRecord> records;
    std::set<EntryIdentity> failed;
};

// The previous records no listing of the run stands for, in previous
// order: dropped, or kept as they were. Listings and previous records of an
// identity pair one for one in order (PreviousRows), so an attorney listed
// in two areas, seen in one of them, keeps the other row. An identity
// whose page failed counts as listed once unless its records count more:
// whether the failed page also gave a record cannot be told, and a listing
// counted too many would lose a previous row without a trace, where one
// too few only keeps the row or reports it removed.
std::vector<PreviousRecord> UnlistedRecords(const std::vector<PreviousRecord>& previous,
                                            const ListedEntries& listed);

struct ChangeRow {
    const char* kind;             // msg::kChangeAdded, kChangeRemoved or kChangeChanged
    Record values;                // the new record's; a removed one's previous values
    std::string changed_columns;  // 変更 only: names joined by 「、」
};

struct ChangeList {
    std::vector<ChangeRow> rows;
    ChangeCounts counts;
};

// 追加 and 変更 in the listed records' order, the k-th listed record of an
// identity held against its k-th previous record (one with equal values is
// no change, one past its previous records 追加), then 削除 in previous
// order when unlisted records are dropped; kept ones count as unchecked.
// So every previous record is matched, removed or unchecked.
ChangeList CompareWithPrevious(const std::vector<PreviousRecord>& previous,
                               const ListedEntries& listed, bool drop_unlisted);

// The report's columns: 変更, the record's sixteen, 変更された列.
std::vector<std::string> ChangeReportColumns();

// Where the report of the output goes: <stem>_変更<ext> beside it, unless a
// file there is not a report (IsChangeReport): then <stem>_変更 (2)<ext>
// and so on. Empty when every name up to the last tried is taken.
std::string ChangeReportPathFor(const std::string& output_path);

// Whether the file at path is a report: it starts with the report's header,
// in either CSV text or as the first row of an Excel book (one a
// spreadsheet program saved again too).
bool IsChangeReport(const std::string& path);

// Writes the report at path in form; the Excel book is made of a UTF-8
// records file written at scratch_path first and removed after.
Status WriteChangeReport(const ChangeList& changes, const std::string& path, FileForm form,
                         const std::string& scratch_path);

}  // namespace palvenor
