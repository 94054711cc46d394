// Files and folders, the single file-search cursor and the one atomic replace helper.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Steps of an atomic replace, in order; the test back end can fail any one of them.
enum class FileStep { None, OpenTemp, WriteTemp, FlushTemp, CloseTemp, RenameTemp, ConfirmFinal };

class FileSystem {
public:
    virtual ~FileSystem() = default;

    virtual bool exists(const std::string& path) = 0;  // regular file
    virtual bool dirExists(const std::string& path) = 0;
    virtual bool makeDirs(const std::string& path) = 0;  // with parents; true if it exists after
    virtual std::optional<std::string> readAll(const std::string& path) = 0;
    // Writes in place (small pointer files only; files that matter use replaceFileAtomic).
    virtual bool writeAll(const std::string& path, std::string_view data) = 0;
    // Removes a file or a link itself; never follows a link, never removes a folder.
    virtual bool removeFile(const std::string& path) = 0;
    // Removes a folder and everything below it without following links.
    virtual bool removeTree(const std::string& path) = 0;
    virtual bool copyFile(const std::string& from, const std::string& to) = 0;
    virtual bool renameFile(const std::string& from, const std::string& to) = 0;

    // The one search cursor: a pattern with '*' and '?' in the last path component.
    // findFirst returns the first matching name (no folder part) or "" when none;
    // starting a new search closes the previous one.
    virtual std::string findFirst(const std::string& pattern, bool directories = false) = 0;
    virtual std::string findNext() = 0;
    virtual void findClose() = 0;

    // Text file handles (line-based), for callers that track what they open.
    virtual int textOpenRead(const std::string& path) = 0;   // -1 on failure
    virtual int textOpenWrite(const std::string& path) = 0;  // truncates; -1 on failure
    virtual bool textReadLine(int handle, std::string& line) = 0;  // false at end
    virtual bool textWrite(int handle, std::string_view text) = 0;
    virtual bool textClose(int handle) = 0;
    virtual bool textIsOpen(int handle) = 0;

    // One step of an atomic replace; back ends perform it for real, the test back end can
    // be told to fail a chosen step. `data` is used by WriteTemp only.
    virtual bool replaceStep(FileStep step, const std::string& tempPath, const std::string& path,
                             std::string_view data) = 0;
};

// Replaces `path` whole: writes path + ".tmp", flushes, closes, renames the temporary over
// the old file and confirms the final file exists. On failure the old file is left as it
// was, the temporary is removed, and `error` says which step failed.
bool replaceFileAtomic(FileSystem& fs, const std::string& path, std::string_view data,
                       std::string& error);

// Joins two path pieces with one '/'.
std::string pathJoin(std::string_view a, std::string_view b);
