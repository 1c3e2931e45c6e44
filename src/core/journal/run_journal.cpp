/*
 * Turns a run's header, page failures and checkpoints into a journal on disk, and works out or
 * removes the files that belong to a run. Journal and side file names come from a hash of the
 * output's path, so a later run finds them from that path without an index. RunJournal::Start puts
 * a complete journal in place and keeps it open, Add appends to it, and MakeDurable waits for the
 * disk; both need a Start that succeeded. The free functions hold no state and ignore removals
 * that fail.
 */
#include "core/journal/run_journal.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>

#include "core/base/running_hash.h"
#include "core/system/durable_file.h"
#include "core/system/file_names.h"
#include "core/system/file_system.h"
#include "core/system/text_file.h"

namespace palvenor {

namespace {

constexpr char kJournalSuffix[] = ".journal";
constexpr char kSideFileSuffix[] = ".records.csv";

std::string JournalText(const JournalHeader& header, const std::vector<PageFailure>& failures,
                        const RunCheckpoint& checkpoint) {
    std::string text = HeaderText(header);
    for (const PageFailure& failure : failures) {
        text += FailureLine(failure);
    }
    return text + CheckpointLine(checkpoint);
}

// Writes the whole text and returns the first failure. The file may be left incomplete then, so
// Start removes it.
Status WriteDurably(const std::string& path, const std::string& text) {
    std::FILE* file = OpenStream(path, "wb");
    if (file == nullptr) {
        return FileError(errno, path);
    }
    Status written;
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size()) {
        written = FileError(errno, path);
    }
    if (written.ok()) {
        // Must come before fclose, which ends the use of the stream.
        written = MakeDurable(file, path);
    }
    // The stream is closed even after a failed write, and a close error counts only when nothing
    // failed earlier, so the first cause is the one reported.
    if (std::fclose(file) != 0 && written.ok()) {
        written = FileError(errno, path);
    }
    return written;
}

// The folder is joined as it stands, so it must end with a separator. The hash is printed as 16
// hex digits with leading zeros: a value of 0x2a gives 000000000000002a before the suffix. With
// the closing null that takes 17 of the 32 bytes.
std::string PathNamedAfter(const std::string& folder, const std::string& text, const char* suffix) {
    RunningHash hash;
    hash.Add(text);
    char name[32];
    std::snprintf(name, sizeof name, "%016" PRIx64, hash.value());
    return folder + name + suffix;
}

std::string JournalPathNamedAfter(const std::string& folder, const std::string& text) {
    return PathNamedAfter(folder, text, kJournalSuffix);
}

}  // namespace

std::string JournalPathFor(const std::string& folder, const std::string& csv_full_path) {
    return JournalPathNamedAfter(folder, FoldedPath(csv_full_path));
}

std::vector<std::string> JournalPathsFor(const std::string& folder,
                                         const std::string& csv_full_path) {
    std::vector<std::string> paths{JournalPathFor(folder, csv_full_path)};
    // The second name is added only when it differs, so callers don't handle one file twice. The
    // folded name stays first.
    if (std::string as_spelled = JournalPathNamedAfter(folder, csv_full_path);
        as_spelled != paths.front()) {
        paths.push_back(std::move(as_spelled));
    }
    return paths;
}

std::string SideFilePathFor(const std::string& folder, const std::string& output_full_path) {
    return PathNamedAfter(folder, FoldedPath(output_full_path), kSideFileSuffix);
}

std::string RecordsPathFor(const std::string& folder, const std::string& output_full_path,
                           FileForm form) {
    return form == FileForm::kXlsx ? SideFilePathFor(folder, output_full_path) : output_full_path;
}

bool ReplacesExistingFile(const JournalHeader& header) {
    // previous may be unset, so it is tested before its path is read.
    return header.replaces ||
           (header.previous && PathsNameOneFile(header.previous->path, header.csv_path));
}

std::string RecordsPathOf(const std::string& folder, const JournalHeader& header) {
    // An Excel run skips this branch even when it replaces a file, since its records gather in the
    // side file either way.
    if (header.form != FileForm::kXlsx && ReplacesExistingFile(header)) {
        return StagingPathFor(header.csv_path);
    }
    return RecordsPathFor(folder, header.csv_path, header.form);
}

void RemoveJournals(const std::string& folder, const std::string& csv_full_path) {
    for (const std::string& path : JournalPathsFor(folder, csv_full_path)) {
        // A missing file is an ordinary case here, as a run seldom has both names, so the result
        // is dropped.
        static_cast<void>(RemoveFile(path));
    }
    static_cast<void>(RemoveFile(SideFilePathFor(folder, csv_full_path)));
}

// The records go first: a journal without them is an orphan that the next
// run removes, while records without a journal would be a stray file.
// An Excel run leaves a book of its records so far beside them: the staged
// one, or the output itself when it replaces nothing.
void DiscardUnfinishedRun(const std::string& folder, const JournalHeader& header) {
    static_cast<void>(RemoveFile(RecordsPathOf(folder, header)));
    // For a CSV run this is the same path as the line above removed, so it finds nothing more. For
    // an Excel run the first removal took the side file and this one takes the book. The output's
    // own path is chosen only when the run replaces nothing, which keeps a file that was there
    // before the run.
    static_cast<void>(RemoveFile(ReplacesExistingFile(header) ? StagingPathFor(header.csv_path)
                                                              : header.csv_path));
    RemoveJournals(folder, header.csv_path);
}

// An Excel book's journal stands for its side file, not for the book, which
// is made only when the run ends; a side file stands for nothing without
// its journal.
void RemoveOrphanJournals(const std::string& folder) {
    // Both passes use this one listing. The first settles which side files still have a journal,
    // and the second can remove the others only once that is complete.
    const std::vector<std::string> files = FilesIn(folder);
    std::vector<std::string> side_files_kept;
    for (const std::string& path : files) {
        if (!path.ends_with(kJournalSuffix)) {
            continue;
        }
        std::string text;
        if (!LoadText(path, text).ok()) {
            continue;
        }
        const Result<JournalContents> journal = ParseJournal(text);
        const std::string csv = JournalCsvPath(text);
        // Without an output path there is nothing to look for, so the journal can't lead to a run.
        if (csv.empty()) {
            static_cast<void>(RemoveFile(path));
            continue;
        }
        // A journal that doesn't parse may still give its path. It is then treated as a plain CSV
        // run, whose records are the output itself.
        const FileForm form = journal ? journal->header.form : FileForm::kShiftJisCsv;
        const std::string records =
            journal ? RecordsPathOf(folder, journal->header) : RecordsPathFor(folder, csv, form);
        // A side file lies in the folder just listed, so its absence needs no further test. For a
        // CSV, absence counts only while its folder can be seen.
        if (!FileExists(records) && (form == FileForm::kXlsx || IsDirectory(DirectoryOf(csv)))) {
            static_cast<void>(RemoveFile(path));
        } else if (form == FileForm::kXlsx) {
            side_files_kept.push_back(records);
        }
    }
    for (const std::string& path : files) {
        // Paths are compared as exact text.
        if (path.ends_with(kSideFileSuffix) &&
            std::ranges::find(side_files_kept, path) == side_files_kept.end()) {
            static_cast<void>(RemoveFile(path));
        }
    }
}

// A kill between the two steps leaves the old journal or the new one, never
// half of one.
Status RunJournal::Start(const std::string& path, const JournalHeader& header,
                         const std::vector<PageFailure>& failures,
                         const RunCheckpoint& checkpoint) {
    // From here until the open below succeeds no file is held, so Add or MakeDurable after a
    // failed Start returns an EBADF error.
    Close();
    // The new file lies beside the old one so that a rename can replace it. Its ending also keeps
    // RemoveOrphanJournals from taking a leftover for a journal.
    const std::string fresh = path + ".new";
    if (Status written = WriteDurably(fresh, JournalText(header, failures, checkpoint));
        !written.ok()) {
        static_cast<void>(RemoveFile(fresh));
        return written;
    }
    if (Status replaced = RenameOver(fresh, path); !replaced.ok()) {
        return replaced;
    }
    // Append mode puts later checkpoints after the text just written.
    file_ = OpenStream(path, "ab");
    if (file_ == nullptr) {
        return FileError(errno, path);
    }
    path_ = path;
    // These failures are already in the file. After a Start with 2, an Add given 5 writes those at
    // index 2 to 4, then its checkpoint.
    failures_written_ = failures.size();
    return {};
}

Status RunJournal::Add(const std::vector<PageFailure>& failures, const RunCheckpoint& checkpoint) {
    std::string text;
    for (; failures_written_ < failures.size(); ++failures_written_) {
        text += FailureLine(failures[failures_written_]);
    }
    return Append(text + CheckpointLine(checkpoint));
}

// One write for the lines of a checkpoint, so that a kill leaves at worst a
// last line cut short, which is never read.
Status RunJournal::Append(const std::string& text) {
    if (file_ == nullptr) {
        return FileError(EBADF, path_);
    }
    // fflush hands the text to the system, so it outlives the process, but not yet to the disk;
    // MakeDurable does that.
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() || std::fflush(file_) != 0) {
        return FileError(errno, path_);
    }
    return {};
}

Status RunJournal::MakeDurable() {
    if (file_ == nullptr) {
        return FileError(EBADF, path_);
    }
    // The qualified name is needed because the member function hides the free one.
    return palvenor::MakeDurable(file_, path_);
}

// Clearing the pointer makes repeated calls harmless, as Start and the destructor both call this.
void RunJournal::Close() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

}  // namespace palvenor
