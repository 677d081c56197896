#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pass/filter_pass.h"
#include "records/trace_record.h"
#include "store/log_lines.h"
#include "store/log_reader.h"
#include "text/text_encoding.h"
#include "time/log_times.h"
#include "users/users_collector.h"
#include "users/users_tree.h"

// A pass of its own over a session's log, which leaves the session as it is
// (the summary, the count of all found, the find's results): it starts from
// a copy of the session's record. A value, so it may go to another thread.
struct SidePass {
    std::shared_ptr<const LogLines> Log;
    bool GridMode = false;
    TraceRecord Record;
    std::optional<RecordAtEnd> LogEnd;
    UsersTree Users;

    // The context of the pass, its results entered into `filtered`.
    PassContext Context(FilteredLines &filtered);
};

// One log as the window and the command hold it: its lines, its form and
// encoding, the record its tab-delimited lines carry from pass to pass, its
// Users tree, its times, and what the import read ahead for the pass after
// it. Both drive their passes through it, so a log is imported and filtered
// the same way by both.
class LogSession {
public:
    // Holds an empty log.
    LogSession();

    // Told the bytes read so far and, when the import reads the Users tree,
    // the tree so far (else null); returns false to stop the import.
    using ImportProgress = std::function<bool(std::uint64_t bytesRead,
                                              const std::vector<UsersTree::User> *usersSoFar)>;

    // Reads the named log file whole (see ReadLogFile; errors throw as there,
    // a stop throws OperationCancelled). With `readUsers` the Users tree and
    // the record at the log's end are read with it, for the first pass over
    // lines; how the tree came out is returned. The session keeps its old log
    // until the new one is read whole.
    std::optional<UsersCollector::Finished> Import(const std::string &path, EncodingChoice encoding,
                                                   bool readUsers, const ImportProgress &progress);
    // A log read elsewhere into a store.
    void Open(std::shared_ptr<LogLines> lines);
    // A log read once as it streams in: one pass takes its lines. The
    // session's log is then an empty store.
    void OpenStream(LineSource &stream, TextEncoding encoding, std::string_view firstLineHead);

    // Reads what was appended to the log file since; what the import read
    // of the log's end is no longer its end then.
    LogGrowth Follow();

    // Whether the log was imported from a file, which Follow can look at.
    bool FromFile() const { return fromFile_; }
    std::shared_ptr<const LogLines> Log() const { return lines_; }
    const LogLines &Lines() const { return *lines_; }
    bool GridMode() const { return gridMode_; }
    TextEncoding Encoding() const;
    LetterCase Letters() const;
    TraceRecord &Record() { return record_; }
    const TraceRecord &Record() const { return record_; }
    UsersTree &Users() { return users_; }
    const UsersTree &Users() const { return users_; }
    LogTimes &Times() { return times_; }
    const LogTimes &Times() const { return times_; }

    // Moves the tree the import read into Users(), for a pass over lines
    // that would otherwise build it; false when there is none (any more).
    bool TakeImportedUsers();
    // The context of a pass over the log that carries the session's record
    // on, its results entered into `filtered`; with `buildUsers` it makes
    // the Users tree anew.
    PassContext PassOver(FilteredLines &filtered, bool buildUsers);
    SidePass Aside() const;

private:
    void Forget();

    std::shared_ptr<LogLines> lines_;
    bool fromFile_ = false;
    LineSource *stream_ = nullptr;
    TextEncoding streamEncoding_ = TextEncoding::Windows1252;
    bool gridMode_ = false;
    TraceRecord record_;
    UsersTree users_;
    LogTimes times_;
    std::optional<UsersTree> importedUsers_;
    std::optional<RecordAtEnd> recordEnd_;
};
