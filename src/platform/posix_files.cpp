#include "platform/posix_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Every write loops over short writes and EINTR; nothing here may leave half a buffer.
bool writeFully(int fd, std::string_view data) {
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= size_t(n);
    }
    return true;
}

bool readFully(int fd, std::string& out) {
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        out.append(buf, size_t(n));
    }
}

// Opens for writing without following a link at the last component, so a link planted in
// the data root cannot redirect a write elsewhere.
int openForWrite(const std::string& path, int extraFlags) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | extraFlags, 0644);
}

void splitPattern(const std::string& pattern, std::string& folder, std::string& last) {
    size_t slash = pattern.rfind('/');
    // assign() rather than operator= with short literals: g++ 12 at -O2 reports a false
    // -Wrestrict overlap for the latter.
    if (slash == std::string::npos) {
        folder.assign(1, '.');
        last.assign(pattern);
    } else if (slash == 0) {
        folder.assign(1, '/');
        last.assign(pattern, 1, std::string::npos);
    } else {
        folder.assign(pattern, 0, slash);
        last.assign(pattern, slash + 1, std::string::npos);
    }
}

// Removes everything below the open folder `dirFd` (which it closes), never following a
// link: entries are opened relative to their parent with O_NOFOLLOW.
bool removeBelow(int dirFd) {
    DIR* d = ::fdopendir(dirFd);
    if (!d) {
        ::close(dirFd);
        return false;
    }
    bool ok = true;
    // Names are collected first: removing while reading a folder may skip entries.
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d)) {
        std::string_view n = e->d_name;
        if (n == "." || n == "..") continue;
        names.emplace_back(n);
    }
    for (const std::string& n : names) {
        struct stat st;
        if (::fstatat(dirfd(d), n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) ok = false;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            int sub =
                ::openat(dirfd(d), n.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0 || !removeBelow(sub) || ::unlinkat(dirfd(d), n.c_str(), AT_REMOVEDIR))
                ok = false;
        } else if (::unlinkat(dirfd(d), n.c_str(), 0) != 0) {
            ok = false;
        }
    }
    ::closedir(d);
    return ok;
}

}  // namespace

PosixFileSystem::~PosixFileSystem() {
    findClose();
    for (auto& [h, f] : texts_) std::fclose(f);
    if (replaceFd_ >= 0) ::close(replaceFd_);
}

bool PosixFileSystem::exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool PosixFileSystem::dirExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool PosixFileSystem::makeDirs(const std::string& path) {
    if (path.empty()) return false;
    if (dirExists(path)) return true;
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/') continue;
        std::string part = path.substr(0, i);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return dirExists(path);
}

std::optional<std::string> PosixFileSystem::readAll(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st;
    std::string out;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok) {
        out.reserve(size_t(st.st_size));
        ok = readFully(fd, out);
    }
    ::close(fd);
    if (!ok) return std::nullopt;
    return out;
}

std::optional<std::string> PosixFileSystem::readAllAtMost(const std::string& path, size_t maxBytes,
                                                          bool& tooLarge) {
    tooLarge = false;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st;
    std::string out;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok && uint64_t(st.st_size) > maxBytes) {
        tooLarge = true;
        ok = false;
    }
    if (ok) {
        out.reserve(size_t(st.st_size));
        ok = readFully(fd, out) && out.size() <= maxBytes;
        tooLarge = out.size() > maxBytes;  // grew while it was read
    }
    ::close(fd);
    if (!ok) return std::nullopt;
    return out;
}

bool PosixFileSystem::writeAll(const std::string& path, std::string_view data) {
    int fd = openForWrite(path, O_TRUNC);
    if (fd < 0) return false;
    bool ok = writeFully(fd, data);
    return ::close(fd) == 0 && ok;
}

bool PosixFileSystem::removeFile(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    return ::unlink(path.c_str()) == 0;
}

bool PosixFileSystem::removeTree(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
    if (S_ISLNK(st.st_mode)) return ::unlink(path.c_str()) == 0;
    if (!S_ISDIR(st.st_mode)) return false;
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = removeBelow(fd);
    return ::rmdir(path.c_str()) == 0 && ok;
}

bool PosixFileSystem::copyFile(const std::string& from, const std::string& to) {
    std::optional<std::string> data = readAll(from);
    return data && writeAll(to, *data);
}

bool PosixFileSystem::renameFile(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without no-replace renames: check, then rename (single-threaded caller).
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0) return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
}

std::string PosixFileSystem::findFirst(const std::string& pattern, bool directories) {
    findClose();
    std::string last;
    splitPattern(pattern, search_.folder, last);
    search_.pattern = last;
    search_.directories = directories;
    search_.dir = ::opendir(search_.folder.c_str());
    if (!search_.dir) return "";
    return findNext();
}

std::string PosixFileSystem::findNext() {
    DIR* d = static_cast<DIR*>(search_.dir);
    if (!d) return "";
    while (dirent* e = ::readdir(d)) {
        std::string_view n = e->d_name;
        if (n == "." || n == "..") continue;
        if (!matchFilePattern(search_.pattern, n)) continue;
        bool isDir = e->d_type == DT_DIR;
        if (e->d_type == DT_UNKNOWN) {
            struct stat st;
            isDir = ::fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                    S_ISDIR(st.st_mode);
        }
        if (isDir && !search_.directories) continue;
        return std::string(n);
    }
    return "";
}

void PosixFileSystem::findClose() {
    if (search_.dir) ::closedir(static_cast<DIR*>(search_.dir));
    search_ = Search{};
}

int PosixFileSystem::textOpenRead(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rbe");
    if (!f) return -1;
    int h = nextText_++;
    texts_[h] = f;
    return h;
}

int PosixFileSystem::textOpenWrite(const std::string& path) {
    int fd = openForWrite(path, O_TRUNC);
    if (fd < 0) return -1;
    std::FILE* f = ::fdopen(fd, "wb");
    if (!f) {
        ::close(fd);
        return -1;
    }
    int h = nextText_++;
    texts_[h] = f;
    return h;
}

bool PosixFileSystem::textReadLine(int handle, std::string& line) {
    auto it = texts_.find(handle);
    line.clear();
    if (it == texts_.end()) return false;
    int c;
    bool any = false;
    while ((c = std::getc(it->second)) != EOF) {
        any = true;
        if (c == '\n') break;
        line.push_back(char(c));
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return any;
}

bool PosixFileSystem::textWrite(int handle, std::string_view text) {
    auto it = texts_.find(handle);
    if (it == texts_.end()) return false;
    return std::fwrite(text.data(), 1, text.size(), it->second) == text.size();
}

bool PosixFileSystem::textClose(int handle) {
    auto it = texts_.find(handle);
    if (it == texts_.end()) return false;
    bool ok = std::fclose(it->second) == 0;
    texts_.erase(it);
    return ok;
}

bool PosixFileSystem::textIsOpen(int handle) {
    return texts_.count(handle) != 0;
}

bool PosixFileSystem::replaceStep(FileStep step, const std::string& tempPath,
                                  const std::string& path, std::string_view data) {
    switch (step) {
        case FileStep::None:
            return true;
        case FileStep::OpenTemp:
            if (replaceFd_ >= 0) ::close(replaceFd_);
            // A stale temporary (even a link) is removed, then created afresh and exclusively.
            ::unlink(tempPath.c_str());
            replaceFd_ = openForWrite(tempPath, O_EXCL);
            return replaceFd_ >= 0;
        case FileStep::WriteTemp:
            return replaceFd_ >= 0 && writeFully(replaceFd_, data);
        case FileStep::FlushTemp:
            return replaceFd_ >= 0 && ::fsync(replaceFd_) == 0;
        case FileStep::CloseTemp: {
            if (replaceFd_ < 0) return false;
            int rc = ::close(replaceFd_);
            replaceFd_ = -1;
            return rc == 0;
        }
        case FileStep::RenameTemp:
            return ::rename(tempPath.c_str(), path.c_str()) == 0;
        case FileStep::ConfirmFinal: {
            struct stat st;
            return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                   uint64_t(st.st_size) == data.size();
        }
        case FileStep::DiscardTemp:
            if (replaceFd_ >= 0) ::close(replaceFd_);
            replaceFd_ = -1;
            ::unlink(tempPath.c_str());
            return true;
    }
    return false;
}
