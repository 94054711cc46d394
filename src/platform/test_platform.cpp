/*
 * Gives tests a platform they steer: scripted failures and results are set first, and the
 * overridden calls then act on them and count what happened. File operations fall through to the
 * real POSIX implementation unless a fault is due. Socket listeners record their real ports in a
 * process-wide map under one mutex, and connects look them up there. The platform object ties the
 * parts together around one temporary folder, which it creates before use and removes at the end.
 */
#include "platform/test_platform.h"

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

namespace {

// Requested port -> bound port, shared by every test platform of the process so that a
// host Game and a client Game in one test find each other.
std::mutex& portMutex() {
    // A function-local static is built on first use, so the mutex and the map work whatever the
    // order of static initialisation.
    static std::mutex m;
    return m;
}
std::map<int, int>& portMap() {
    static std::map<int, int> m;
    return m;
}

}  // namespace

// Withdraws this instance's leftover entries here, because virtual calls made from the base
// destructor no longer reach the overrides of this class.
LoopbackSockets::~LoopbackSockets() {
    std::lock_guard<std::mutex> lock(portMutex());
    for (auto [requested, actual] : mine_) {
        auto it = portMap().find(requested);
        // A later listener may have claimed the same requested port and replaced the entry;
        // comparing the bound port leaves that newer entry alone.
        if (it != portMap().end() && it->second == actual) portMap().erase(it);
    }
}

int LoopbackSockets::remappedPort(int requested) {
    std::lock_guard<std::mutex> lock(portMutex());
    auto it = portMap().find(requested);
    return it == portMap().end() ? -1 : it->second;
}

void LoopbackSockets::listening(int requested, int actual) {
    std::lock_guard<std::mutex> lock(portMutex());
    // The latest listener for a requested port wins, while mine_ remembers each pair for the
    // clean-up.
    portMap()[requested] = actual;
    mine_.emplace_back(requested, actual);
}

void LoopbackSockets::stoppedListening(int requested, int actual) {
    std::lock_guard<std::mutex> lock(portMutex());
    auto it = portMap().find(requested);
    if (it != portMap().end() && it->second == actual) portMap().erase(it);
    std::erase(mine_, std::pair<int, int>(requested, actual));
}

int LoopbackSockets::connectPortFor(int requested) {
    // A port nobody here listens on fails like a refused connection; nothing outside the
    // tests' own listeners is ever reached.
    return remappedPort(requested);
}

int64_t ManualClock::timerUs() {
    ++timerReads_;
    int64_t t = timerUs_;
    // The step is added after the value is taken: from 0 with step 10, the reads give 0, 10, 20.
    timerUs_ += timerStep_;
    return t;
}

bool RecordingLogger::contains(std::string_view part) const {
    for (const std::string& l : lines) {
        if (l.find(part) != std::string::npos) return true;
    }
    return false;
}

std::string MapEnvironment::get(const std::string& name) {
    auto it = vars_.find(name);
    return it == vars_.end() ? "" : it->second;
}

bool FaultyFileSystem::replaceStep(FileStep step, const std::string& tempPath,
                                   const std::string& path, std::string_view data) {
    {
        // The lock covers only the bookkeeping and is released before the real disk work. Attempts
        // are counted before a fault is considered, so failed ones are included.
        std::lock_guard<std::mutex> lock(faultMutex_);
        if (step == FileStep::OpenTemp) ++replacesStarted_;
        if (step == FileStep::FlushTemp) ++fileFlushes_;
        const bool chosen = failEnding_.empty() || path.ends_with(failEnding_);
        if (step != FileStep::None && step == failStep_ && failTimes_ != 0 && chosen) {
            // With times 2, the first hit leaves 1, the second leaves 0 and disarms the step, and
            // the third replace runs for real. A negative count is never decremented, so it fails
            // until cleared.
            if (failTimes_ > 0 && --failTimes_ == 0) failStep_ = FileStep::None;
            ++failuresInjected_;
            errno = failCause_;
            return false;
        }
    }
    return PosixFileSystem::replaceStep(step, tempPath, path, data);
}

bool FaultyFileSystem::flushFolder(int dirFd) {
    ++folderFlushes_;
    if (failFolderFlushes_) {
        errno = EIO;
        return false;
    }
    return PosixFileSystem::flushFolder(dirFd);
}

std::optional<std::string> FaultyFileSystem::readAll(const std::string& path) {
    // Paths are matched as exact strings, so another spelling of the same file is not caught.
    if (unreadable_.count(path)) {
        errno = EACCES;
        return std::nullopt;
    }
    return PosixFileSystem::readAll(path);
}

int FaultyFileSystem::textOpenRead(const std::string& path) {
    if (unreadable_.count(path)) {
        errno = EACCES;
        return -1;
    }
    return PosixFileSystem::textOpenRead(path);
}

bool ScriptedVideoPlayer::open(const std::string& path, bool loop) {
    ++opens;
    openedPath = path;
    openedLooping = loop;
    // A new open forgets the failure and any unclaimed end event of the previous video, even when
    // the open itself is refused.
    failed_ = false;
    endPosted_ = false;
    status_ = openable ? VideoStatus::Preparing : VideoStatus::Closed;
    return openable;
}

VideoFetch ScriptedVideoPlayer::currentFrame(VideoFrame& out) {
    ++fetches;
    // A closed player answers before the scripted result is looked at, so a scripted failure is
    // recorded only while a video is open.
    if (status_ == VideoStatus::Closed) return VideoFetch::NotYet;
    if (fetch == VideoFetch::Failed) failed_ = true;
    if (fetch != VideoFetch::Ready) return fetch;
    const int w = std::max(1, frameWidth), h = std::max(1, frameHeight);
    pixels_.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
    // The frame points into pixels_, which the next ready fetch overwrites. The serial rises with
    // each one, so equal pictures still count as new. A width of 640 gives a pitch of 2560 bytes.
    out = VideoFrame{w, h, w * 4, pixels_.data(), ++serial_};
    return VideoFetch::Ready;
}

void ScriptedVideoPlayer::close() {
    ++closes;
    status_ = VideoStatus::Closed;
}

TestPlatform::TestPlatform() {
    // clock_ is declared before sockets_ and so is destroyed after it, which keeps this pointer
    // valid for the sockets' whole life.
    sockets_.useClock(clock_);
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp && *tmp ? tmp : "/tmp";
    std::string templ = pathJoin(base, "quorvane-test-XXXXXX");
    // mkdtemp replaces the trailing X characters in place, so it needs the string's writable
    // buffer.
    if (::mkdtemp(templ.data())) {
        root_ = templ;
        ownsRoot_ = true;
    } else {
        // Without a temporary folder every file operation fails loudly in the test itself.
        std::fprintf(stderr, "TestPlatform: cannot create a temporary folder under %s\n",
                     base.c_str());
        root_ = pathJoin(base, "quorvane-test-unavailable");
    }
    files_.makeDirs(pathJoin(root_, "data"));
    files_.makeDirs(pathJoin(root_, "work"));
    files_.makeDirs(pathJoin(root_, "program"));
    env_.setWorkingDir(pathJoin(root_, "work"));
    env_.setProgramDir(pathJoin(root_, "program"));
    // Confinement comes last because work/ and program/ lie outside data/.
    files_.confineTo(pathJoin(root_, "data"));
}

TestPlatform::~TestPlatform() {
    files_.findClose();
    // Only a folder mkdtemp made for this instance is removed; the fixed fallback name could be in
    // use by another instance.
    if (ownsRoot_) files_.removeTree(root_);
}

std::string TestPlatform::dataRoot() {
    std::string root = env_.get("QUORVANE_DATA_ROOT");
    return root.empty() ? pathJoin(root_, "data") : root;
}
