/*
 * Holds the state of one log and hands it to filter passes as a PassContext. Import, Open and
 * OpenStream each replace the log and go through Forget, so record, tree and times start afresh.
 * What Import read ahead waits in importedUsers_ and recordEnd_ until a pass uses it or Follow
 * finds appended lines.
 */
#include "session/log_session.h"

#include <utility>

#include "store/tab_delimited.h"

PassContext SidePass::Context(FilteredLines &filtered)
{
    PassContext context{Log, GridMode, false, Record, Users, filtered};
    // Points into this SidePass, which must therefore outlive the context.
    if (LogEnd)
        context.LogEnd = &*LogEnd;
    return context;
}

LogSession::LogSession() : lines_(LogLines::FromText({})) {}

std::optional<UsersCollector::Finished> LogSession::Import(const std::string &path,
                                                           EncodingChoice encoding, bool readUsers,
                                                           const ImportProgress &progress)
{
    std::optional<UsersCollector> users;
    if (readUsers)
        users.emplace();
    // Throws before any member is touched, which is what keeps the old log on a failure or stop.
    std::shared_ptr<LogLines> lines = ReadLogFile(
        path,
        [&](std::uint64_t bytesRead) {
            return progress(bytesRead, users ? &users->TreeSoFar() : nullptr);
        },
        {}, encoding, users ? &*users : nullptr);
    // Must precede Finish, since Letters() asks the new log's encoding, and precede the members
    // set below, since Open resets them.
    Open(std::move(lines));
    fromFile_ = true;
    if (!users)
        return std::nullopt;
    UsersTree read;
    const UsersCollector::Finished finished = users->Finish(Letters(), read);
    if (finished != UsersCollector::Finished::Unread)
        importedUsers_ = std::move(read);
    recordEnd_ = users->TakeRecordAtEnd();
    return finished;
}

void LogSession::Open(std::shared_ptr<LogLines> lines)
{
    lines_ = std::move(lines);
    fromFile_ = false;
    stream_ = nullptr;
    gridMode_ = IsTabDelimited(lines_->FirstLineHead());
    Forget();
}

void LogSession::OpenStream(LineSource &stream, TextEncoding encoding,
                            std::string_view firstLineHead)
{
    lines_ = LogLines::FromText({});
    fromFile_ = false;
    stream_ = &stream;
    streamEncoding_ = encoding;
    gridMode_ = IsTabDelimited(firstLineHead);
    Forget();
}

// Nothing of the old log may outlive it: one huge field of its record would
// otherwise hold its memory until the next tab-delimited line replaced it,
// and another log may write its dates the other way round.
void LogSession::Forget()
{
    record_.Release();
    users_ = UsersTree();
    times_ = LogTimes();
    importedUsers_.reset();
    recordEnd_.reset();
}

LogGrowth LogSession::Follow()
{
    const LogGrowth growth = lines_->Follow();
    // Any other outcome leaves what the import read in place.
    if (growth.Change == LogGrowth::Appended) {
        recordEnd_.reset();
        importedUsers_.reset();
    }
    return growth;
}

TextEncoding LogSession::Encoding() const
{
    // While streaming, lines_ is an empty store whose encoding says nothing about the stream.
    return stream_ ? streamEncoding_ : lines_->Encoding();
}

LetterCase LogSession::Letters() const
{
    return LetterCaseOf(Encoding());
}

bool LogSession::TakeImportedUsers()
{
    if (!importedUsers_)
        return false;
    users_ = std::move(*importedUsers_);
    // A moved-from optional still holds a value, so without the reset a second call would return
    // true with a spent tree.
    importedUsers_.reset();
    return true;
}

PassContext LogSession::PassOver(FilteredLines &filtered, bool buildUsers)
{
    // A tree built anew: one made over fewer lines may hold a user that an
    // event written since in full no longer names.
    if (buildUsers)
        users_.Clear();
    // A stream's pass gets a null log and takes its lines from stream_ instead.
    PassContext context{stream_ ? nullptr : lines_,
                        gridMode_,
                        buildUsers,
                        record_,
                        users_,
                        filtered,
                        stream_,
                        Letters()};
    if (recordEnd_)
        context.LogEnd = &*recordEnd_;
    context.Times = &times_;
    return context;
}

SidePass LogSession::Aside() const
{
    // Copies the record and the log's end but shares the lines; the tree starts empty.
    return {lines_, gridMode_, record_, recordEnd_, {}};
}
