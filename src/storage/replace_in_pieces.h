// Large files replaced whole across a job's slices: the bytes written a piece at a time
// between budget tests or on a worker, and the flushes left to worker threads.
#pragma once
#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "core/resumable.h"
#include "platform/files.h"

struct Game;

// One piece: writing it into the page cache is a short stretch (well under a tenth of a
// millisecond).
inline constexpr size_t kReplacePieceBytes = 64 * 1024;

// fs.makeDirs off the frame thread: a new folder's creation flushes its parent, which on a busy
// disk can wait many milliseconds, so inside a job it runs on a worker while the frame goes
// on. A folder already there costs a look only. True when the folder was made or was there.
Resumable<bool> makeDirsInPieces(Game& g, std::string path);

// Writes `data` into the opened replace a piece at a time, testing the budget before each;
// false once a step has failed. `data` must outlive the call (a local of the awaiting frame).
Resumable<bool> writeInPieces(Game& g, AtomicReplace& file, std::string_view data);

// Flushes, then closes, renames and confirms. Inside a job that runs on a worker thread and
// the frame gives its slices back until it has ended; plainly it runs here.
Resumable<bool> finishReplace(Game& g, AtomicReplace& file);

// replaceFileAtomic off the frame thread: inside a job every step runs on a worker while the
// frame goes on; plainly it is replaceFileAtomic. The same outcome, the same file
// and the same error text, and the step that failed in `failed` when given. `data` must
// outlive the call.
Resumable<bool> replaceFileInPieces(Game& g, std::string path, std::string_view data,
                                    std::string& error, FileStep* failed = nullptr);

// Below this many bytes a text is let go of where it is: handing it to a worker costs more.
inline constexpr size_t kLetGoInBackgroundBytes = 1 << 20;

// Lets go of a large text (and whatever `more` holds) on a worker thread inside a job, the
// frame going on meanwhile: freeing hundreds of megabytes is a stretch of tens of
// milliseconds. Plainly, or for a small text, both go here.
Resumable<void> letGoInBackground(Game& g, std::string text, std::shared_ptr<void> more = {});

// Replaces of many files (one per seat) with their flushes, and the flushes of their folders
// after the renames, running side by side on worker threads: each is written at once, and
// they are renamed in the order they were begun, so a failure up to a rename leaves every file
// begun after it as it was (a failed confirmation, coming after the rename, may find later
// files renamed too). Files not yet renamed when the batch is destroyed are discarded.
struct ReplaceBatch {
    // How many replaces may wait for their flush, and how many for their confirmation, at once.
    static constexpr size_t kInFlight = 16;
    struct Pending {
        std::unique_ptr<AtomicReplace> file;
        bool required = true;
    };
    std::deque<Pending> pending;     // written, flushing
    std::deque<Pending> confirming;  // renamed, confirming
};

// Begins the replace of `path` with `data` (opened, written and flushed on a worker), which
// `keeper` owns: the batch holds it until the replace ends, so nothing is copied; with too
// many pending, the oldest are finished first. False when a required replace failed, here or
// among those finished, with its error in `error`; every replace pending is then discarded. A
// replace that is not required may fail without that.
Resumable<bool> batchReplace(Game& g, ReplaceBatch& batch, std::string path, std::string_view data,
                             std::shared_ptr<const void> keeper, bool required, std::string& error);
// Finishes every pending replace in order; false as above.
Resumable<bool> batchFinish(Game& g, ReplaceBatch& batch, std::string& error);
