// The real file system on POSIX: deletes never follow links, writes never go through one.
#pragma once
#include <cstdio>
#include <map>
#include <string>

#include "platform/files.h"

class PosixFileSystem : public FileSystem {
  public:
    PosixFileSystem() = default;
    PosixFileSystem(const PosixFileSystem&) = delete;
    PosixFileSystem& operator=(const PosixFileSystem&) = delete;
    ~PosixFileSystem() override;

    bool exists(const std::string& path) override;
    bool dirExists(const std::string& path) override;
    bool makeDirs(const std::string& path) override;
    std::optional<std::string> readAll(const std::string& path) override;
    std::optional<std::string> readAllAtMost(const std::string& path, size_t maxBytes,
                                             bool& tooLarge) override;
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

  private:
    struct Search {
        void* dir = nullptr;  // DIR*, kept opaque so callers need no POSIX headers
        std::string folder, pattern;
        bool directories = false;
    };
    Search search_;
    std::map<int, std::FILE*> texts_;
    int nextText_ = 1;
    int replaceFd_ = -1;
};
