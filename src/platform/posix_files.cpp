#include "platform/posix_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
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

// Write opens never follow a link at the last component, so a link planted in the data
// root cannot redirect a write elsewhere; non-blocking, so a FIFO cannot stall them.
constexpr int kWriteFlags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// Keeps an open descriptor only when it is a regular file (a FIFO or device is closed).
int regularOnly(int fd) {
    struct stat st;
    if (fd < 0) return -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) return fd;
    ::close(fd);
    errno = EINVAL;
    return -1;
}

FileStamp stampOf(const struct stat& st) {
    FileStamp out;
    out.device = uint64_t(st.st_dev);
    out.inode = uint64_t(st.st_ino);
    out.size = uint64_t(st.st_size);
    out.modifiedNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    out.changedNs = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return out;
}

// Turns the refusal of a link into ELOOP whatever the call reported (O_DIRECTORY on a
// link may give ENOTDIR), so callers can tell a link from a missing folder.
void noteLinkRefusal(int dirFd, const std::string& name) {
    const int cause = errno;
    struct stat st;
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
        errno = ELOOP;
    } else {
        errno = cause;
    }
}

// The folder part of a path ("." for a bare name).
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string lastComponent(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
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

PosixFileSystem::Folder::~Folder() {
    ::close(fd);
}

int PosixFileSystem::Located::fd() const {
    return folder ? folder->fd : AT_FDCWD;
}

bool PosixFileSystem::flushFolder(int dirFd) {
    return ::fsync(dirFd) == 0;
}

bool PosixFileSystem::flushFolderAt(const std::string& folder) {
    int fd = ::open(folder.c_str(), kFolderFlags);
    if (fd < 0) return false;
    const bool ok = flushFolder(fd);
    ::close(fd);
    return ok;
}

bool PosixFileSystem::flushFolderOf(const Located& at) {
    return at.folder ? flushFolder(at.folder->fd) : flushFolderAt(folderOf(at.name));
}

PosixFileSystem::~PosixFileSystem() {
    findClose();
    for (auto& [h, f] : texts_) std::fclose(f);
    std::free(lineBuffer_);
    for (auto& [h, fd] : pieces_) ::close(fd);
    for (auto& [h, fd] : held_) ::close(fd);
    for (auto& [temp, r] : replaces_)
        if (r.fd >= 0) ::close(r.fd);
}

void PosixFileSystem::confineTo(const std::string& root) {
    std::lock_guard<std::mutex> lock(folderMutex_);
    root_ = root;
    while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
    folders_.clear();
}

uint64_t PosixFileSystem::folderOpens() {
    std::lock_guard<std::mutex> lock(folderMutex_);
    return folderOpens_;
}

// The root may itself be a link (it is the folder the user chose), so it is looked at
// through any link; anything else at its path since it was kept is opened afresh.
PosixFileSystem::FolderRef PosixFileSystem::keptRoot() {
    auto it = folders_.find(std::string());
    struct stat st;
    if (::stat(root_.c_str(), &st) != 0) {
        folders_.clear();
        return nullptr;
    }
    if (it != folders_.end() && it->second->device == uint64_t(st.st_dev) &&
        it->second->inode == uint64_t(st.st_ino))
        return it->second;
    folders_.clear();
    const int fd = ::open(root_.c_str(), kFolderFlags);
    if (fd < 0) return nullptr;
    ++folderOpens_;
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return nullptr;
    }
    FolderRef root = std::make_shared<const Folder>(fd, uint64_t(st.st_dev), uint64_t(st.st_ino));
    folders_.emplace(std::string(), root);
    return root;
}

PosixFileSystem::FolderRef PosixFileSystem::keptFolder(const FolderRef& parent,
                                                       const std::string& name,
                                                       const std::string& key, bool createFolders) {
    const char* part = name.c_str();
    struct stat st;
    auto it = folders_.find(key);
    if (it != folders_.end()) {
        // One look at the entry: the kept folder only while the entry is still that folder
        // itself, not a link, another folder made in its place, or nothing.
        if (::fstatat(parent->fd, part, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode) &&
            it->second->device == uint64_t(st.st_dev) && it->second->inode == uint64_t(st.st_ino))
            return it->second;
        forgetFolders(key);
    }
    int fd = ::openat(parent->fd, part, kFolderFlags | O_NOFOLLOW);
    if (fd < 0 && errno == ENOENT && createFolders) {
        if ((::mkdirat(parent->fd, part, 0755) == 0 && flushFolder(parent->fd)) || errno == EEXIST)
            fd = ::openat(parent->fd, part, kFolderFlags | O_NOFOLLOW);
    }
    if (fd < 0) {
        noteLinkRefusal(parent->fd, name);
        return nullptr;
    }
    ++folderOpens_;
    if (::fstat(fd, &st) != 0) {
        const int cause = errno;
        ::close(fd);
        errno = cause;
        return nullptr;
    }
    FolderRef folder = std::make_shared<const Folder>(fd, uint64_t(st.st_dev), uint64_t(st.st_ino));
    // Folders in use stay open through their references; the rest are simply opened again.
    if (folders_.size() >= kKeptFolders) {
        FolderRef root = folders_[std::string()];
        folders_.clear();
        if (root) folders_.emplace(std::string(), root);
    }
    folders_.insert_or_assign(key, folder);
    return folder;
}

// What the program itself removed or moved is not looked at again: its kept folders go.
void PosixFileSystem::letGoOfFolders(const Located& at) {
    std::lock_guard<std::mutex> lock(folderMutex_);
    if (at.confined) {
        forgetFolders(at.key);
    } else if (!root_.empty() && root_.compare(0, at.name.size(), at.name) == 0) {
        forgetFolders(std::string());  // the root itself, or a folder holding it
    }
}

void PosixFileSystem::forgetFolders(const std::string& key) {
    if (key.empty()) {
        folders_.clear();
        return;
    }
    folders_.erase(key);
    const std::string below = key + "/";
    auto it = folders_.lower_bound(below);
    while (it != folders_.end() && it->first.compare(0, below.size(), below) == 0)
        it = folders_.erase(it);
}

PosixFileSystem::Located PosixFileSystem::locate(const std::string& path, bool createFolders) {
    Located at;
    const bool below = !root_.empty() && path.size() > root_.size() &&
                       path.compare(0, root_.size(), root_) == 0 &&
                       (path[root_.size()] == '/' || root_ == "/");
    if (!below) {
        // The root itself and everything outside it: the caller chose these paths.
        at.name = path;
        at.ok = !path.empty();
        if (!at.ok) errno = ENOENT;
        return at;
    }
    std::vector<std::string> parts;
    for (size_t i = root_.size(); i < path.size();) {
        size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        if (j > i) parts.emplace_back(path, i, j - i);
        i = j + 1;
    }
    for (const std::string& p : parts) {
        // ".." could climb out of the root; no path this system builds holds it.
        if (p == "..") {
            errno = EACCES;
            return at;
        }
    }
    std::erase(parts, std::string("."));
    if (parts.empty()) {
        at.name = path;
        at.ok = true;
        return at;
    }
    std::lock_guard<std::mutex> lock(folderMutex_);
    FolderRef dir = keptRoot();
    if (!dir) return at;
    std::string key;
    for (size_t k = 0; k + 1 < parts.size(); ++k) {
        if (k > 0) key += '/';
        key += parts[k];
        dir = keptFolder(dir, parts[k], key, createFolders);
        if (!dir) return at;
    }
    if (!key.empty()) key += '/';
    key += parts.back();
    at.folder = std::move(dir);
    at.name = parts.back();
    at.key = std::move(key);
    at.confined = true;
    at.ok = true;
    return at;
}

int PosixFileSystem::openLocated(const Located& at, int flags) {
    if (!at.ok) return -1;
    const mode_t mode = ownerOnlyCreation ? 0600 : 0644;
    const int fd = ::openat(at.fd(), at.name.c_str(), flags | (at.confined ? O_NOFOLLOW : 0), mode);
    if (fd < 0) noteLinkRefusal(at.fd(), at.name);
    return fd;
}

// The file type at `path` (S_IFREG, S_IFDIR, ...), 0 when nothing usable is there. Below
// the confined root a link is its own type, so it is neither a file nor a folder.
unsigned PosixFileSystem::typeAt(const std::string& path) {
    Located at = locate(path);
    struct stat st;
    if (!at.ok ||
        ::fstatat(at.fd(), at.name.c_str(), &st, at.confined ? AT_SYMLINK_NOFOLLOW : 0) != 0)
        return 0;
    return unsigned(st.st_mode & S_IFMT);
}

bool PosixFileSystem::exists(const std::string& path) {
    return typeAt(path) == S_IFREG;
}

std::optional<FileStamp> PosixFileSystem::stamp(const std::string& path) {
    Located at = locate(path);
    struct stat st;
    if (!at.ok ||
        ::fstatat(at.fd(), at.name.c_str(), &st, at.confined ? AT_SYMLINK_NOFOLLOW : 0) != 0 ||
        (st.st_mode & S_IFMT) != S_IFREG)
        return std::nullopt;
    return stampOf(st);
}

int PosixFileSystem::holdFile(const std::string& path) {
    const int fd = regularOnly(openLocated(locate(path), kReadFlags));
    if (fd < 0) return -1;
    const int h = nextText_++;
    held_[h] = fd;
    return h;
}

std::optional<FileStamp> PosixFileSystem::heldStamp(int handle) {
    auto it = held_.find(handle);
    struct stat st;
    // No link left: removed, or another file renamed over its name.
    if (it == held_.end() || ::fstat(it->second, &st) != 0 || st.st_nlink == 0 ||
        !S_ISREG(st.st_mode))
        return std::nullopt;
    return stampOf(st);
}

void PosixFileSystem::releaseFile(int handle) {
    auto it = held_.find(handle);
    if (it == held_.end()) return;
    ::close(it->second);
    held_.erase(it);
}

bool PosixFileSystem::dirExists(const std::string& path) {
    return typeAt(path) == S_IFDIR;
}

bool PosixFileSystem::entryExists(const std::string& path) {
    Located at = locate(path);
    struct stat st;
    // A path that leads through a link is there, just not usable.
    if (!at.ok) return errno == ELOOP;
    return ::fstatat(at.fd(), at.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool PosixFileSystem::makeDirs(const std::string& path) {
    if (path.empty()) return false;
    if (dirExists(path)) return true;
    Located at = locate(path, true);
    if (!at.ok) return false;
    if (at.confined) {
        if (::mkdirat(at.fd(), at.name.c_str(), 0755) == 0) {
            if (!flushFolderOf(at)) return false;
        } else if (errno != EEXIST) {
            return false;
        }
        return dirExists(path);
    }
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/') continue;
        std::string part = path.substr(0, i);
        if (::mkdir(part.c_str(), 0755) == 0) {
            if (!flushFolderAt(folderOf(part))) return false;
        } else if (errno != EEXIST) {
            return false;
        }
    }
    return dirExists(path);
}

std::optional<std::string> PosixFileSystem::readAll(const std::string& path) {
    int fd = regularOnly(openLocated(locate(path), kReadFlags));
    if (fd < 0) return std::nullopt;
    struct stat st;
    std::string out;
    bool ok = ::fstat(fd, &st) == 0;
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
    size_t size = 0;
    const int h = pieceOpenRead(path, maxBytes, tooLarge, size);
    if (h < 0) return std::nullopt;
    std::string out;
    out.reserve(size + kPieceProbe);
    int64_t n = 0;
    while ((n = pieceRead(h, out, pieceReadNext(size, out.size()))) > 0 && out.size() <= maxBytes) {
    }
    pieceClose(h);
    tooLarge = out.size() > maxBytes;  // grew while it was read
    if (n < 0 || tooLarge) return std::nullopt;
    return out;
}

int PosixFileSystem::pieceOpenRead(const std::string& path, size_t maxBytes, bool& tooLarge,
                                   size_t& size) {
    tooLarge = false;
    size = 0;
    const int fd = regularOnly(openLocated(locate(path), kReadFlags));
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return -1;
    }
    if (uint64_t(st.st_size) > maxBytes) {
        tooLarge = true;
        ::close(fd);
        return -1;
    }
    size = size_t(st.st_size);
    const int h = nextText_++;
    pieces_[h] = fd;
    return h;
}

int64_t PosixFileSystem::pieceRead(int handle, std::string& out, size_t most) {
    auto it = pieces_.find(handle);
    if (it == pieces_.end()) return -1;
    const size_t at = out.size();
    out.resize(at + most);
    for (;;) {
        const ssize_t n = ::read(it->second, out.data() + at, most);
        if (n < 0 && errno == EINTR) continue;
        out.resize(at + (n > 0 ? size_t(n) : 0));
        return n;
    }
}

void PosixFileSystem::pieceClose(int handle) {
    auto it = pieces_.find(handle);
    if (it == pieces_.end()) return;
    ::close(it->second);
    pieces_.erase(it);
}

bool PosixFileSystem::writeAll(const std::string& path, std::string_view data) {
    int fd = regularOnly(openLocated(locate(path), kWriteFlags | O_TRUNC));
    if (fd < 0) return false;
    bool ok = writeFully(fd, data);
    return ::close(fd) == 0 && ok;
}

bool PosixFileSystem::removeFile(const std::string& path) {
    Located at = locate(path);
    struct stat st;
    if (!at.ok || ::fstatat(at.fd(), at.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        S_ISDIR(st.st_mode))
        return false;
    return ::unlinkat(at.fd(), at.name.c_str(), 0) == 0;
}

bool PosixFileSystem::removeTree(const std::string& path) {
    Located at = locate(path);
    // A missing folder on the way means nothing is there; a link on the way is refused.
    if (!at.ok) return errno == ENOENT;
    struct stat st;
    if (::fstatat(at.fd(), at.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
    if (S_ISLNK(st.st_mode)) return ::unlinkat(at.fd(), at.name.c_str(), 0) == 0;
    if (!S_ISDIR(st.st_mode)) return false;
    int fd = ::openat(at.fd(), at.name.c_str(), kFolderFlags | O_NOFOLLOW);
    if (fd < 0) return false;
    bool ok = removeBelow(fd);
    ok = ::unlinkat(at.fd(), at.name.c_str(), AT_REMOVEDIR) == 0 && ok;
    letGoOfFolders(at);
    return ok;
}

bool PosixFileSystem::copyFile(const std::string& from, const std::string& to) {
    std::optional<std::string> data = readAll(from);
    return data && writeAll(to, *data);
}

bool PosixFileSystem::renameFile(const std::string& from, const std::string& to) {
    Located a = locate(from);
    Located b = locate(to);
    if (!a.ok || !b.ok) return false;
    const char* an = a.name.c_str();
    const char* bn = b.name.c_str();
    if (::renameat2(a.fd(), an, b.fd(), bn, RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS) return false;
        // A file system without no-replace renames: check, then rename (single-threaded caller).
        struct stat st;
        if (::fstatat(b.fd(), bn, &st, AT_SYMLINK_NOFOLLOW) == 0) return false;
        if (::renameat(a.fd(), an, b.fd(), bn) != 0) return false;
    }
    letGoOfFolders(a);
    letGoOfFolders(b);
    return flushFolderOf(a) && flushFolderOf(b);
}

std::string PosixFileSystem::findFirst(const std::string& pattern, bool directories) {
    findClose();
    std::string last;
    splitPattern(pattern, search_.folder, last);
    search_.pattern = last;
    search_.directories = directories;
    int fd = openLocated(locate(search_.folder), kFolderFlags);
    if (fd < 0) return "";
    search_.dir = ::fdopendir(fd);
    if (!search_.dir) {
        ::close(fd);
        return "";
    }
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
    int fd = regularOnly(openLocated(locate(path), kReadFlags));
    if (fd < 0) return -1;
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f) {
        ::close(fd);
        return -1;
    }
    // Large checkpoints are read line by line: a bigger buffer means far fewer reads.
    std::setvbuf(f, nullptr, _IOFBF, size_t(1) << 18);
    int h = nextText_++;
    texts_[h] = f;
    return h;
}

int PosixFileSystem::textOpenWrite(const std::string& path) {
    int fd = regularOnly(openLocated(locate(path), kWriteFlags | O_TRUNC));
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
    // One call per line: a character at a time took the stream's lock for every byte, about
    // half of the time spent reading a large checkpoint line by line.
    const ssize_t n = ::getdelim(&lineBuffer_, &lineCapacity_, '\n', it->second);
    if (n <= 0) return false;
    size_t length = size_t(n);
    if (lineBuffer_[length - 1] == '\n') --length;
    line.assign(lineBuffer_, length);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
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

PosixFileSystem::Replace* PosixFileSystem::replaceOf(const std::string& tempPath) {
    std::lock_guard<std::mutex> lock(replaceMutex_);
    auto it = replaces_.find(tempPath);
    return it == replaces_.end() ? nullptr : &it->second;
}

void PosixFileSystem::dropReplace(const std::string& tempPath) {
    std::lock_guard<std::mutex> lock(replaceMutex_);
    auto it = replaces_.find(tempPath);
    if (it == replaces_.end()) return;
    if (it->second.fd >= 0) ::close(it->second.fd);
    replaces_.erase(it);
}

bool PosixFileSystem::replaceStep(FileStep step, const std::string& tempPath,
                                  const std::string& path, std::string_view data) {
    // Only the replace's own caller (or the one worker it hands a step to) touches its entry,
    // so the entry is used unlocked once found; the lock guards the table itself.
    switch (step) {
        case FileStep::None:
            return true;
        case FileStep::OpenTemp: {
            // A replace of the same file still open is dropped first.
            dropReplace(tempPath);
            if (tempPath != path + ".tmp") return false;
            Replace r;
            r.at = locate(tempPath);
            if (!r.at.ok) return false;
            // Both names share the temporary's folder: the final one is its last component
            // (the whole path when not confined).
            r.finalName = r.at.confined ? lastComponent(path) : path;
            // A stale temporary (even a link) is removed, then created afresh and exclusively.
            ::unlinkat(r.at.fd(), r.at.name.c_str(), 0);
            r.fd = regularOnly(openLocated(r.at, kWriteFlags | O_EXCL));
            if (r.fd < 0) return false;
            std::lock_guard<std::mutex> lock(replaceMutex_);
            replaces_.insert_or_assign(tempPath, std::move(r));
            return true;
        }
        case FileStep::WriteTemp: {
            Replace* r = replaceOf(tempPath);
            if (!r || r->fd < 0 || !writeFully(r->fd, data)) return false;
            r->written += data.size();
            return true;
        }
        case FileStep::FlushTemp: {
            Replace* r = replaceOf(tempPath);
            return r && r->fd >= 0 && ::fsync(r->fd) == 0;
        }
        case FileStep::CloseTemp: {
            Replace* r = replaceOf(tempPath);
            if (!r || r->fd < 0) return false;
            return ::close(std::exchange(r->fd, -1)) == 0;
        }
        case FileStep::RenameTemp: {
            Replace* r = replaceOf(tempPath);
            return r && ::renameat(r->at.fd(), r->at.name.c_str(), r->at.fd(),
                                   r->finalName.c_str()) == 0;
        }
        case FileStep::ConfirmFinal: {
            Replace* r = replaceOf(tempPath);
            if (!r) return false;
            // The length to confirm is what the replace wrote; `data` stands in for a caller
            // that wrote nothing through these steps.
            const uint64_t expected = r->written != 0 ? r->written : data.size();
            // The rename lives in the folder's entries: until they are on disk a power loss
            // can bring the old file back.
            struct stat st;
            const bool ok =
                flushFolderOf(r->at) &&
                ::fstatat(r->at.fd(), r->finalName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISREG(st.st_mode) && uint64_t(st.st_size) == expected;
            const int cause = errno;
            dropReplace(tempPath);
            errno = cause;
            return ok;
        }
        case FileStep::DiscardTemp: {
            if (Replace* r = replaceOf(tempPath)) {
                if (r->fd >= 0) ::close(std::exchange(r->fd, -1));
                ::unlinkat(r->at.fd(), r->at.name.c_str(), 0);
                dropReplace(tempPath);
            } else {
                Located at = locate(tempPath);
                if (at.ok) ::unlinkat(at.fd(), at.name.c_str(), 0);
            }
            return true;
        }
    }
    return false;
}
