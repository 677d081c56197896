#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "records/line_classifier.h"
#include "records/statement_record.h"
#include "records/trace_record.h"
#include "store/line_block.h"
#include "store/worker_thread.h"
#include "text/text_encoding.h"
#include "users/distinct_texts.h"
#include "users/users_feed.h"
#include "users/users_tree.h"

// Builds the Users tree from the blocks an import reads, on a thread of its
// own, so that the import reads the log once and the pass after it is an
// ordinary one. The tree depends only on the log: every line offers its user
// and connection as a pass that builds the tree would.
class UsersCollector : public BlockObserver {
public:
    UsersCollector();
    UsersCollector(const UsersCollector &) = delete;
    UsersCollector &operator=(const UsersCollector &) = delete;

    // Waits until the block before is done, then hands this one over. What
    // the tree gained in the block before is then added to TreeSoFar here,
    // while the thread reads this one.
    void Take(const LineBlock &block) override;
    void Release() noexcept override;

    // The users and connections of the blocks done so far, upper-cased as
    // ASCII, in the order first met. A copy kept on the thread that hands the
    // blocks over, which may read it between two calls: to show the tree
    // while it grows.
    const std::vector<UsersTree::User> &TreeSoFar() const { return soFar_; }

    // What Finish gives.
    enum class Finished {
        Grown,  // the tree TreeSoFar grows into
        Remade, // another tree: the letter case changes keys beyond ASCII
        Unread, // none: a pass has to build the tree
    };
    // Waits for the last block and moves the tree into `users`, upper-cased
    // by the log's letter case, which is known only once the log has been
    // read. Unread, with `users` untouched, when a text-form line was read
    // whose upper case that letter case would change. A failure of the
    // thread is thrown here.
    Finished Finish(LetterCase letters, UsersTree &users);
    // Waits for the last block and gives the record's columns as the log's
    // last line leaves them (tab-delimited form; nothing is set otherwise).
    RecordAtEnd TakeRecordAtEnd();

private:
    void Collect(const LineBlock &block);
    void CollectTabLine(std::string_view lineText, std::int64_t line);
    void CollectRecord(std::string_view lineText, std::int64_t line);
    void TakeKey(bool whole);
    void NoteHead(std::string_view lineText, std::int64_t line);
    void FinishEvent();
    void LeaveEventsBlock();
    void FinishLastEvent();
    void NoteSetter(unsigned present, std::int64_t line);
    void CollectComment(std::string_view lineText, std::int64_t line);
    void KeepColumns(const LineBlock &block);
    void AddBatch();
    // Adds the line or key, upper-cased as ASCII, to the tree, and notes
    // what it gained for TreeSoFar.
    void AddToTree(std::string_view key);

    // Users and connections added to the tree, in order, for the copy on the
    // other thread.
    class Growth {
    public:
        void Note(const UsersTree &tree, UsersTree::Added added);
        void AddTo(std::vector<UsersTree::User> &users) const;
        void Clear();
        void Swap(Growth &other) noexcept;

    private:
        static constexpr std::uint32_t kNewUser = UINT32_MAX;
        TextList texts_;
        // For each text: kNewUser, or the user whose connection it is.
        std::vector<std::uint32_t> owners_;
    };

    struct LastKey;
    LastKey &LastKeyOf(std::string_view id);

    // Touched by the worker only, until Finish.
    bool formKnown_ = false;
    bool gridMode_ = false;
    // The tree as ASCII upper case makes it, and whether a line or key fed
    // to it holds a byte beyond ASCII.
    UsersTree tree_;
    UsersFeed feed_;
    bool sawHigh_ = false;
    // What the tree gained since the last hand-over, which swaps it with
    // taken_ for the calling thread.
    Growth growth_;
    // Tab-delimited form: the record's columns as the lines so far left
    // them (bit c of set_ once one did), and the distinct keys they gave, in
    // the order first met. A key met again adds nothing to the tree, so each
    // is looked up once. A connection's events mostly repeat its key: the
    // last key of each "ID" (by a hash of it) spares most lookups in the
    // set, whose memory the lookups, made in batches, ask for ahead.
    RecordLayout layout_;
    std::array<std::string_view, kGridColumns> columns_{}; // the key's, in the block
    std::array<std::string, kGridColumns> kept_;           // all, at the block's end
    unsigned set_ = 0;
    // The line of the block (plus one, 0 for none) that last set each
    // column, and every column.
    std::array<std::int64_t, kGridColumns> lastSetter_{};
    std::int64_t lastSetterOfAll_ = 0;
    std::string key_;
    // A connection's last key, and the text of the last of its records
    // that set the whole key (DB User to ID, then Domain to Terminal Id): a
    // record with the same text gives a key already taken.
    struct LastKey {
        std::string Key;
        std::string Head, Tail;
    };
    std::vector<LastKey> lastKeys_;
    DistinctTexts keys_;
    TextList batch_;   // keys yet to be looked up
    TextList newKeys_; // the batch's keys met first
    // Tab-delimited form: every line of an event takes the columns of the
    // event read whole, but for "Type" and "Command" (as a pass reads it),
    // so an event gives its key once it has ended. Its first line is a view
    // into the block, or a copy once the block is left; once a later line
    // brings text, the event is read whole into event_.
    bool pending_ = false;
    std::string_view pendingText_;
    std::int64_t pendingLine_ = 0;
    bool pendingInBlock_ = false;
    std::string pendingCopy_;
    int pendingBlanks_ = 0;
    bool several_ = false;
    StatementRecord event_;
    // The columns whose latest value an event read whole gave.
    std::array<std::string, kGridColumns> owned_;
    unsigned ownedMask_ = 0;
    // Text form.
    ClassifyState state_;

    // Touched by the calling thread only.
    Growth taken_;
    std::vector<UsersTree::User> soFar_;

    // Last, so that it is dropped first: it waits for the block under way.
    WorkerThread worker_;
};
