// Owner-only file creation for secrets and bindings: a scope that makes every file a file
// system creates mode 0600 from its first instant, and the atomic replace run inside it.
#pragma once
#include <string>
#include <string_view>

#include "platform/files.h"

// Sets FileSystem::ownerOnlyCreation for its lifetime and restores the previous value.
class OwnerOnlyFiles {
  public:
    explicit OwnerOnlyFiles(FileSystem& fs) : fs_(fs), previous_(fs.ownerOnlyCreation) {
        fs_.ownerOnlyCreation = true;
    }
    ~OwnerOnlyFiles() { fs_.ownerOnlyCreation = previous_; }
    OwnerOnlyFiles(const OwnerOnlyFiles&) = delete;
    OwnerOnlyFiles& operator=(const OwnerOnlyFiles&) = delete;

  private:
    FileSystem& fs_;
    bool previous_;
};

// replaceFileAtomic with the temporary, and so the renamed final file, created 0600.
inline FileStep replaceFileOwnerOnly(FileSystem& fs, const std::string& path, std::string_view data,
                                     std::string& error) {
    OwnerOnlyFiles scope(fs);
    return replaceFileAtomic(fs, path, data, error);
}
