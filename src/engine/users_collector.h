#pragma once

#include <array>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "distinct_texts.h"
#include "line_block.h"
#include "line_classifier.h"
#include "text_encoding.h"
#include "trace_record.h"
#include "users_tree.h"

// Builds the Users tree from the blocks an import reads, on a thread of its
// own, so that the import reads the log once and the pass after it is an
// ordinary one. The tree depends only on the log: every line offers its user
// and connection as a pass that builds the tree would.
class UsersCollector : public BlockObserver {
public:
    UsersCollector();
    // Gives up the block under way, if any, and waits for the thread.
    ~UsersCollector() override;
    UsersCollector(const UsersCollector &) = delete;
    UsersCollector &operator=(const UsersCollector &) = delete;

    // Waits until the block before is done, then hands this one over. The
    // keys that block found first are then added to TreeSoFar here, while
    // the thread reads this one.
    void Take(const LineBlock &block) override;
    void Release() noexcept override;

    // Tab-delimited form: the tree of the blocks done so far, upper-cased as
    // ASCII (empty in the text form). Built on the thread that hands the
    // blocks over, which may read it between two calls, to show the tree as
    // it grows.
    const UsersTree &TreeSoFar() const { return treeSoFar_; }

    // What Finish gives.
    enum class Finished {
        Grown,  // TreeSoFar, grown by the last blocks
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
    void Work();
    // Waits until the block handed over is done; its failure is thrown.
    void WaitUntilIdle(std::unique_lock<std::mutex> &lock);
    void Collect(const LineBlock &block);
    void CollectRecord(std::string_view lineText);
    void CollectComment(std::string_view lineText, std::int64_t line);
    void KeepColumns();
    // Adds the keys taken from the thread to TreeSoFar.
    void GrowTree();
    std::string &LastKeyOf(std::string_view id);

    std::mutex mutex_;
    std::condition_variable changed_;
    const LineBlock *block_ = nullptr; // handed over, not yet done
    bool stop_ = false;
    std::exception_ptr error_;

    // Touched by the thread only, until Finish.
    bool formKnown_ = false;
    bool gridMode_ = false;
    // Tab-delimited form: the record's columns as the lines so far left
    // them (bit c of set_ once one did), and the distinct keys they gave, in
    // the order first met. A key met again adds nothing to the tree, so each
    // is looked up once and upper-cased only at the end. A connection's
    // events mostly repeat its key: the last key of each "ID" (by a hash of
    // it) spares most lookups in the set, which with many keys miss the
    // cache.
    RecordLayout layout_;
    std::array<std::string_view, kGridColumns> columns_{};
    std::array<std::string, kGridColumns> kept_;
    unsigned set_ = 0;
    std::string key_;
    std::vector<std::string> lastKeys_;
    DistinctTexts keys_;
    // The keys met first since the last hand-over, which swaps them with
    // taken_, for the calling thread.
    TextList fresh_;
    // Touched by the calling thread only.
    TextList taken_;
    UsersTree treeSoFar_;
    std::string takenUpper_;
    bool highKey_ = false;
    // Text form: the tree as ASCII upper case makes it, and whether a line
    // fed to it holds a byte beyond ASCII.
    UsersTree tree_;
    ClassifyState state_;
    std::string upper_;
    bool sawHigh_ = false;

    std::thread worker_;
};
