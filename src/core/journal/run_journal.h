// The journal a run keeps beside its CSV, in the per-user cache folder and
// named after the CSV's full path, so that an interrupted run can go on.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/config/output_name.h"
#include "core/journal/journal_format.h"

namespace palvenor {

// The journal of the CSV at csv_full_path (FullPath) in folder, named after
// the path as the system compares names (FoldedPath), so that two spellings
// of one file share it.
std::string JournalPathFor(const std::string& folder, const std::string& csv_full_path);

// Where a journal of that CSV may be: JournalPathFor, then the name taken
// from the path as spelled, which older versions gave their journals on
// Windows, so that their unfinished runs still go on. One path where the two
// agree.
std::vector<std::string> JournalPathsFor(const std::string& folder,
                                         const std::string& csv_full_path);

// Where the records of an Excel book's run gather until the book is made: a
// UTF-8 CSV beside the book's journal, named as the journal is
// (JournalPathFor).
std::string SideFilePathFor(const std::string& folder, const std::string& output_full_path);

// The file a run of that form writes its records to as it goes: the output
// itself for the CSV forms, the side file for the Excel book.
std::string RecordsPathFor(const std::string& folder, const std::string& output_full_path,
                           FileForm form);

// The file the run of header writes its records to: as RecordsPathFor, but
// a CSV run that writes over the previous file it compares with gathers
// them beside it (StagingPathFor) until it has finished.
std::string RecordsPathOf(const std::string& folder, const JournalHeader& header);

// Whether a run of header replaces a file that was at its path when it
// began (its previous file, as the system compares names, or any other):
// its records wait beside it (StagingPathFor) until the run has finished.
bool ReplacesExistingFile(const JournalHeader& header);

// Removes every journal of that CSV (JournalPathsFor), and the side file.
void RemoveJournals(const std::string& folder, const std::string& csv_full_path);

// Gives up the unfinished run of header: its journals, its side file and
// the files of its records (the staging file or book of a run that
// replaces a file, else the output itself, which that run made). A file the
// run was to replace stays.
void DiscardUnfinishedRun(const std::string& folder, const JournalHeader& header);

// Removes the journals in folder whose records are gone (the CSV, or an
// Excel book's side file), and the side files no journal names. A CSV whose
// folder is missing may be on a drive that is not there now: its journal
// stays.
void RemoveOrphanJournals(const std::string& folder);

class RunJournal {
public:
    RunJournal() = default;
    RunJournal(const RunJournal&) = delete;
    RunJournal& operator=(const RunJournal&) = delete;
    ~RunJournal() { Close(); }

    // Writes a journal that holds the header, the failures and the checkpoint,
    // durable, in place of any journal at path; later checkpoints are added
    // to it.
    Status Start(const std::string& path, const JournalHeader& header,
                 const std::vector<PageFailure>& failures, const RunCheckpoint& checkpoint);

    // Adds the failures not yet in the journal (failures holds every one of
    // the run, in order) and the checkpoint, handed to the system at once.
    Status Add(const std::vector<PageFailure>& failures, const RunCheckpoint& checkpoint);

    // Waits until the system has put what was added on the disk.
    Status MakeDurable();

    // Lets go of the journal; it stays for a later run.
    void Close();

private:
    Status Append(const std::string& text);

    std::string path_;
    std::FILE* file_ = nullptr;
    size_t failures_written_ = 0;
};

}  // namespace palvenor
