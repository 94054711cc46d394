// The real file system on POSIX: below the confined root nothing follows a link at any
// path component; elsewhere deletes never follow links and writes never go through one.
#pragma once
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/files.h"

class PosixFileSystem : public FileSystem {
  public:
    PosixFileSystem() = default;
    PosixFileSystem(const PosixFileSystem&) = delete;
    PosixFileSystem& operator=(const PosixFileSystem&) = delete;
    ~PosixFileSystem() override;

    void confineTo(const std::string& root) override;
    bool exists(const std::string& path) override;
    std::optional<FileStamp> stamp(const std::string& path) override;
    int holdFile(const std::string& path) override;
    std::optional<FileStamp> heldStamp(int handle) override;
    void releaseFile(int handle) override;
    bool dirExists(const std::string& path) override;
    bool entryExists(const std::string& path) override;
    bool makeDirs(const std::string& path) override;
    std::optional<std::string> readAll(const std::string& path) override;
    std::optional<std::string> readAllAtMost(const std::string& path, size_t maxBytes,
                                             bool& tooLarge) override;
    int pieceOpenRead(const std::string& path, size_t maxBytes, bool& tooLarge,
                      size_t& size) override;
    int64_t pieceRead(int handle, std::string& out, size_t most) override;
    void pieceClose(int handle) override;
    bool writeAll(const std::string& path, std::string_view data) override;
    bool removeFile(const std::string& path) override;
    bool removeTree(const std::string& path) override;
    bool copyFile(const std::string& from, const std::string& to) override;
    bool renameFile(const std::string& from, const std::string& to) override;

    std::string findFirst(const std::string& pattern, bool directories = false) override;
    std::string findNext() override;
    void findClose() override;

    int textOpenRead(const std::string& path) override;
    int textOpenWrite(const std::string& path) override;
    bool textReadLine(int handle, std::string& line) override;
    bool textWrite(int handle, std::string_view text) override;
    bool textClose(int handle) override;
    bool textIsOpen(int handle) override;

    bool replaceStep(FileStep step, const std::string& tempPath, const std::string& path,
                     std::string_view data) override;

    // Folders opened by path walks so far (kept ones are not opened again), for tests.
    uint64_t folderOpens();
    // At most this many folders are kept open; past it all are let go and kept afresh.
    static constexpr size_t kKeptFolders = 64;

  protected:
    // Flushes an open folder's entries to disk (the test back end can fail it).
    virtual bool flushFolder(int dirFd);

  private:
    // An open folder below the confined root, kept for later operations so they need not
    // open every folder from the root again. Its device and inode name it: while it stays
    // open no other folder can take them, so an entry that still shows them is this folder.
    struct Folder {
        Folder(int fd, uint64_t device, uint64_t inode) : fd(fd), device(device), inode(inode) {}
        Folder(const Folder&) = delete;
        Folder& operator=(const Folder&) = delete;
        ~Folder();
        const int fd;
        const uint64_t device, inode;
    };
    using FolderRef = std::shared_ptr<const Folder>;

    // Where a path leads: an open folder and the last component's name in it. Below the
    // confined root the folder was reached one component at a time without following
    // links; elsewhere the folder is the current one and the name the whole path.
    struct Located {
        bool ok = false;
        bool confined = false;
        std::string name;
        std::string key;  // below the root: the path relative to it, the name included
        FolderRef folder;
        int fd() const;  // the folder, AT_FDCWD when not confined
    };
    // `createFolders` makes missing folders on the way (and flushes each into its parent).
    Located locate(const std::string& path, bool createFolders = false);
    unsigned typeAt(const std::string& path);
    // Opens the last component of a located path, never through a link when confined.
    int openLocated(const Located& at, int flags);
    // Flushes the folder that holds a located path's last component, or a named folder.
    bool flushFolderOf(const Located& at);
    bool flushFolderAt(const std::string& folder);

    struct Search {
        void* dir = nullptr;  // DIR*, kept opaque so callers need no POSIX headers
        std::string folder, pattern;
        bool directories = false;
    };
    Search search_;
    std::map<int, std::FILE*> texts_;
    char* lineBuffer_ = nullptr;  // getdelim's buffer, kept across lines
    size_t lineCapacity_ = 0;
    std::map<int, int> pieces_;  // piece-read handles to their descriptors
    std::map<int, int> held_;    // held files' handles to their descriptors
    int nextText_ = 1;
    // Replaces in flight by temporary path: the open temporary (-1 once closed), the bytes
    // written into it, the temporary's folder and the final name in it, kept until the
    // replace is confirmed or discarded. A step of one may run on a worker thread while the
    // frame thread steps others, so the table is locked.
    struct Replace {
        int fd = -1;
        uint64_t written = 0;
        Located at;
        std::string finalName;
    };
    std::map<std::string, Replace> replaces_;
    std::mutex replaceMutex_;
    Replace* replaceOf(const std::string& tempPath);  // nullptr when none is in flight
    void dropReplace(const std::string& tempPath);    // closes and forgets it
    std::string root_;                                // the confined root, "" when none

    // Folders kept open below the root, by their path relative to it ("" the root itself).
    // Each use checks every level on the way with one look at its entry (a removed, moved
    // or linked folder shows another identity or none) and opens afresh what fails.
    FolderRef keptFolder(const FolderRef& parent, const std::string& name, const std::string& key,
                         bool createFolders);
    FolderRef keptRoot();
    void forgetFolders(const std::string& key);  // it and everything below it, locked
    void letGoOfFolders(const Located& at);      // locks, then forgets what `at` names
    std::map<std::string, FolderRef> folders_;
    std::mutex folderMutex_;  // replaces locate on worker threads too
    uint64_t folderOpens_ = 0;
};
