// Files and folders, the single file-search cursor and the one atomic replace helper.
#pragma once
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Steps of an atomic replace, in order; the test back end can fail any one of them.
// DiscardTemp is the clean-up after a failed step (close the temporary if open, remove it).
enum class FileStep {
    None,
    OpenTemp,
    WriteTemp,
    FlushTemp,
    CloseTemp,
    RenameTemp,
    ConfirmFinal,
    DiscardTemp
};

// "OpenTemp", "WriteTemp", ...: the name an atomic replace puts into its error text.
const char* fileStepName(FileStep step);

// See FileSystem::stamp. A file replaced whole gets a new inode and times.
struct FileStamp {
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modifiedNs = 0, changedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

class FileSystem {
  public:
    virtual ~FileSystem() = default;

    // Below the confined root (see confineTo) no operation follows a link at any path
    // component: a link there is refused (errno ELOOP) as if nothing usable were there.
    // Reads open non-blocking and refuse anything but a regular file, so a FIFO cannot
    // stall them.
    virtual void confineTo(const std::string& root) = 0;

    virtual bool exists(const std::string& path) = 0;  // regular file
    // What tells one version of a regular file from another (device, inode, size, change
    // times), for caches of what was read from it; nullopt when it is not a regular file.
    virtual std::optional<FileStamp> stamp(const std::string& path) = 0;
    // A regular file held open, so that whether it is still the version once stamped can be
    // told without a walk of its path: a handle, or -1 (nothing regular there, or a back end
    // that holds none: callers stamp the path instead). heldStamp gives the held file's
    // stamp as stamp() gives it, or nullopt once no name leads to it (removed, or replaced
    // by a rename over it). New contents, and a name added or moved, change its times (to
    // the file clock's tick); a folder above it moved away with the file inside does not.
    virtual int holdFile(const std::string& path);
    virtual std::optional<FileStamp> heldStamp(int handle);
    virtual void releaseFile(int handle);
    virtual bool dirExists(const std::string& path) = 0;
    // Anything at all at `path`, a link counted as itself (an unreadable file included).
    virtual bool entryExists(const std::string& path) = 0;
    // With parents; true if it exists after. Each folder it creates is flushed into its
    // parent, so a campaign's folders survive a power loss once this returns.
    virtual bool makeDirs(const std::string& path) = 0;
    virtual std::optional<std::string> readAll(const std::string& path) = 0;
    // As readAll, but a regular file longer than `maxBytes` is refused before any of it is
    // read: nullopt with `tooLarge` set.
    virtual std::optional<std::string> readAllAtMost(const std::string& path, size_t maxBytes,
                                                     bool& tooLarge) = 0;
    // A whole file read in pieces, for one too large to read in one stretch. Opened as
    // readAllAtMost opens it (a regular file longer than `maxBytes` is refused before any of
    // it is read, with `tooLarge` set): a handle, or -1; `size` is its length when opened.
    virtual int pieceOpenRead(const std::string& path, size_t maxBytes, bool& tooLarge,
                              size_t& size) = 0;
    // Appends up to `most` bytes to `out`: how many, 0 at the end, -1 on a failure.
    virtual int64_t pieceRead(int handle, std::string& out, size_t most) = 0;
    virtual void pieceClose(int handle) = 0;
    // Past the length a file had when opened, pieces of this size find out whether it grew.
    static constexpr size_t kPieceProbe = 4096;
    // The size of the next piece of a file `size` long of which `read` bytes are in: the rest,
    // at most `most`, and a probe once it is all in.
    static size_t pieceReadNext(size_t size, size_t read, size_t most = size_t(1) << 20) {
        return read < size ? (size - read < most ? size - read : most) : kPieceProbe;
    }
    // Writes in place (small pointer files only; files that matter use replaceFileAtomic).
    // Never writes through a link.
    virtual bool writeAll(const std::string& path, std::string_view data) = 0;
    // Removes a file or a link itself; never follows a link, never removes a folder.
    // False when nothing was there to remove.
    virtual bool removeFile(const std::string& path) = 0;
    // Removes a folder and everything below it without following links; a link given as
    // `path` is removed itself. True when nothing is left at `path` (also when it was never
    // there); false for a plain file (that is removeFile's job) or when anything stayed.
    virtual bool removeTree(const std::string& path) = 0;
    // Overwrites `to` when it exists (never through a link).
    virtual bool copyFile(const std::string& from, const std::string& to) = 0;
    // Never replaces: false when `to` already exists, so a first stored file always stands.
    // Both folders are flushed afterwards; false when that fails.
    virtual bool renameFile(const std::string& from, const std::string& to) = 0;

    // The one search cursor: a pattern with '*' and '?' in the last path component.
    // findFirst returns the first matching name (no folder part) or "" when none;
    // starting a new search closes the previous one. Without `directories` only entries
    // that are not folders are listed (a link counts as itself); with it, folders too.
    // "." and ".." are never listed; the order is the file system's.
    virtual std::string findFirst(const std::string& pattern, bool directories = false) = 0;
    virtual std::string findNext() = 0;  // "" at the end
    virtual void findClose() = 0;

    // Text file handles (line-based), for callers that track what they open.
    virtual int textOpenRead(const std::string& path) = 0;   // -1 on failure
    virtual int textOpenWrite(const std::string& path) = 0;  // truncates; -1 on failure
    // The next line without its "\n" or "\r\n"; false at the end.
    virtual bool textReadLine(int handle, std::string& line) = 0;
    // Writes `text` as given (the caller adds "\n").
    virtual bool textWrite(int handle, std::string_view text) = 0;
    virtual bool textClose(int handle) = 0;
    virtual bool textIsOpen(int handle) = 0;

    // One step of an atomic replace; back ends perform it for real, the test back end can
    // be told to fail a chosen step. `data` is what WriteTemp appends; ConfirmFinal flushes the
    // folder holding the renamed file, then checks the final file's length against all the
    // replace wrote (or against `data` when it wrote nothing through these steps). `tempPath`
    // is always `path` + ".tmp". Replaces of different files may be in flight at once, and the
    // steps of one may run on a worker thread meanwhile.
    virtual bool replaceStep(FileStep step, const std::string& tempPath, const std::string& path,
                             std::string_view data) = 0;

    // While set, every file created (a replace's temporary included) is readable and writable
    // by its owner only from its first instant. Set it through OwnerOnlyFiles.
    bool ownerOnlyCreation = false;
};

// A file held through FileSystem::holdFile for as long as this lives.
class HeldFile {
  public:
    HeldFile() = default;
    HeldFile(FileSystem& fs, const std::string& path);
    HeldFile(HeldFile&& o) noexcept;
    HeldFile& operator=(HeldFile&& o) noexcept;
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    ~HeldFile();

    bool held() const { return handle_ >= 0; }
    std::optional<FileStamp> stamp() const;  // nullopt when not held or no longer named

  private:
    FileSystem* fs_ = nullptr;
    int handle_ = -1;
};

// One atomic replace taken step by step, for bytes that come in pieces over time: open, any
// number of writes, the flush, then close, rename and confirm, with the guarantees and the
// error text of replaceFileAtomic. The steps from the flush on may run on a worker thread
// while the caller goes on; the caller then looks at nothing but pending() until it has
// ended. Destroying a replace unfinished discards its temporary (a renamed one stays), once
// the worker has ended.
class AtomicReplace {
  public:
    AtomicReplace(FileSystem& fs, std::string path);
    ~AtomicReplace();
    AtomicReplace(const AtomicReplace&) = delete;
    AtomicReplace& operator=(const AtomicReplace&) = delete;

    // Each step is refused (false) once a step has failed; the temporary is then gone,
    // failedStep() names the step and error() describes the failure for logs.
    bool open();
    bool write(std::string_view piece);
    bool flush();
    // On a worker thread: the flush; or everything from the flush to the confirmation; or
    // everything left up to the rename; or, once renamed, the confirmation.
    void flushInBackground();
    void finishInBackground();
    void renameInBackground();
    void confirmInBackground();
    // A replace not yet opened, taken on a worker thread from the start: open, one write of
    // `data`, then the steps up to the flush, or with `finishToo` up to the confirmation. The
    // caller keeps `data` until the worker has ended; the keeping form holds `keeper` (what
    // owns `data`) itself until the replace ends.
    void writeInBackground(std::string_view data, bool finishToo);
    void writeKeptInBackground(std::string_view data, std::shared_ptr<const void> keeper);
    // Waits for the worker, then flushes (when not yet done), closes and renames.
    bool renameNow();
    // Work started on the worker thread that has not ended yet.
    bool pending() const { return !waitFor(0); }
    // Waits up to `us` microseconds for the worker; true once nothing is pending.
    bool waitFor(int64_t us) const;
    // Waits for the worker, then takes every step left; true when the file now holds
    // everything written.
    bool finish();

    bool failed() const { return failedStep_ != FileStep::None; }
    FileStep failedStep() const { return failedStep_; }
    const std::string& error() const { return error_; }
    const std::string& path() const { return path_; }

  private:
    // How far the replace has come.
    enum class Stage { New, Open, Flushed, Closed, Renamed, Confirmed };
    bool step(FileStep s, std::string_view data);
    void fail(FileStep s, int cause);
    // Takes the steps up to `target`; false once one fails.
    bool advanceTo(Stage target);
    void inBackground(Stage target);

    FileSystem& fs_;
    std::string path_, temp_;
    std::shared_ptr<const void> keeper_;  // what owns the bytes writeKeptInBackground writes
    Stage stage_ = Stage::New;
    FileStep failedStep_ = FileStep::None;
    std::string error_;
    std::future<void> worker_;
};

// Replaces `path` whole: writes path + ".tmp", flushes it to disk, closes it, renames the
// temporary over the old file, flushes the folder and confirms the final file exists with
// the written length. Pointer and marker files go through here too: only then does a write
// reported as done survive a power loss.
// Returns the step that failed, None on success. On a failure up to and including the rename
// the old file is left as it was; the temporary is always removed, and `error` describes the
// failure for logs. (A failed confirmation happens after the rename, so it can only be
// reported.)
FileStep replaceFileAtomic(FileSystem& fs, const std::string& path, std::string_view data,
                           std::string& error);

// Whether `path` is a regular file holding exactly `data`. A file rewritten often with what it
// already holds (a client's report and cache on every snapshot) is then left alone: a replace
// would cost its flushes and rename and change nothing.
bool fileHoldsExactly(FileSystem& fs, const std::string& path, std::string_view data);

// replaceFileAtomic, except that a file already holding `data` is not written again.
FileStep replaceFileUnlessSame(FileSystem& fs, const std::string& path, std::string_view data,
                               std::string& error);

// Runs a file step on one of the kept background threads (the ones replaces flush on); the
// future is ready once it has run. Whatever `work` uses must outlive it.
std::future<void> fileWorkInBackground(std::function<void()> work);

// Joins two path pieces with one '/'.
std::string pathJoin(std::string_view a, std::string_view b);

// Whether `name` matches a pattern of '*' (any run) and '?' (any one character).
bool matchFilePattern(std::string_view pattern, std::string_view name);
