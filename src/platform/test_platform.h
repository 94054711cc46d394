// The test back end: clocks a test moves by hand, a recorded log, an environment map,
// a fresh temporary data root per instance and the real file system with injectable
// failures of the atomic replace.
#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/asio_sockets.h"
#include "platform/curl_http.h"
#include "platform/platform.h"
#include "platform/posix_files.h"
#include "platform/recording_drawing.h"

class ManualClock : public Clock {
  public:
    int64_t runMs() override { return runMs_; }
    // Returns the current value, then advances it by the step (when one is set), so a
    // budget loop runs out after a known number of timer reads.
    int64_t timerUs() override;
    double dateTimeNow() override { return dateTime_; }

    void setRunMs(int64_t ms) { runMs_ = ms; }
    void advanceMs(int64_t ms) { runMs_ += ms; }
    void setTimerUs(int64_t us) { timerUs_ = us; }
    void advanceUs(int64_t us) { timerUs_ += us; }
    void setTimerStepUs(int64_t us) { timerStep_ = us; }
    void setDateTime(double days) { dateTime_ = days; }
    void advanceDays(double days) { dateTime_ += days; }
    int64_t timerReads() const { return timerReads_; }

  private:
    int64_t runMs_ = 0;
    int64_t timerUs_ = 0;
    int64_t timerStep_ = 0;
    int64_t timerReads_ = 0;
    double dateTime_ = 20517.5;  // 2026-03-05 12:00
};

// Input a test scripts frame by frame: the setters describe the frame about to run, and
// nextFrame() ends it (the this-frame flags go; held keys, held pointers and positions stay).
class ScriptedInput : public Input {
  public:
    void nextFrame() { startFrame(); }
    // Pointer i at (x, y) in window pixels, held or not; a change of held is a press or release.
    void pointer(int i, double x, double y, bool held) {
        PointerInput& p = frame_.pointer[size_t(i)];
        if (held && !p.held) {
            p.pressed = true;
            if (i == 0) frame_.anyMouseButtonPressed = true;
        }
        if (!held && p.held) p.released = true;
        p.x = x;
        p.y = y;
        p.held = held;
    }
    // A press and release of pointer 0 inside this one frame.
    void click(double x, double y) {
        pointer(0, x, y, true);
        pointer(0, x, y, false);
    }
    // A key held from now on (pressed this frame when it was up), or let go.
    void hold(Key k, bool on = true) {
        if (on && !frame_.held[size_t(k)]) press(k);
        frame_.held[size_t(k)] = on;
    }
    // A key pressed and let go inside this frame.
    void press(Key k) {
        frame_.pressed[size_t(k)] = true;
        frame_.anyKeyPressed = true;
    }
    void wheel(int direction) { (direction < 0 ? frame_.wheelUp : frame_.wheelDown) = true; }
    void type(const std::string& text) { typed_ += text; }
    void gamepad(int slot, bool connected) { frame_.gamepads[size_t(slot)].connected = connected; }
    void padPress(int slot, PadButton b) {
        frame_.gamepads[size_t(slot)].pressed[size_t(b)] = true;
    }
};

class RecordingLogger : public Logger {
  public:
    void debug(std::string_view line) override { lines.emplace_back(line); }
    // Whether any recorded line contains `part`.
    bool contains(std::string_view part) const;
    std::vector<std::string> lines;
};

// Nothing leaks in from the real environment: only what a test sets is seen.
class MapEnvironment : public Environment {
  public:
    std::string get(const std::string& name) override;
    std::string programDir() override { return programDir_; }
    std::string workingDir() override { return workingDir_; }
    std::vector<std::string> interfaceIPv4Addresses() override { return interfaces_; }

    // The machine's interface addresses as a test wants them (none by default).
    void setInterfaceIPv4Addresses(std::vector<std::string> addresses) {
        interfaces_ = std::move(addresses);
    }
    void set(const std::string& name, const std::string& value) { vars_[name] = value; }
    void unset(const std::string& name) { vars_.erase(name); }
    void setProgramDir(const std::string& dir) { programDir_ = dir; }
    void setWorkingDir(const std::string& dir) { workingDir_ = dir; }

  private:
    std::map<std::string, std::string> vars_;
    std::string programDir_, workingDir_;
    std::vector<std::string> interfaces_;
};

// The real file system, except that a chosen step of the atomic replace can be made to
// fail (without being performed) for the next `times` replaces, or for every one, leaving
// `cause` in errno (ENOSPC stands for a full disk); and chosen files can be made unreadable
// (for tests running as root, whom mode 000 does not stop). A flush may run on a worker
// thread, so the record of failures is locked.
class FaultyFileSystem : public PosixFileSystem {
  public:
    void failReplaceStep(FileStep step, int times = 1, int cause = 0) {
        std::lock_guard<std::mutex> lock(faultMutex_);
        failStep_ = step;
        failTimes_ = times;
        failCause_ = cause;
        failEnding_.clear();
    }
    void failReplaceStepAlways(FileStep step) { failReplaceStep(step, -1); }
    // The same for the replaces of files whose path ends with `ending` only (one file of many
    // written in the same stretch).
    void failReplaceStepOf(const std::string& ending, FileStep step, int times = -1,
                           int cause = 0) {
        failReplaceStep(step, times, cause);
        std::lock_guard<std::mutex> lock(faultMutex_);
        failEnding_ = ending;
    }
    void clearFailures() {
        std::lock_guard<std::mutex> lock(faultMutex_);
        failStep_ = FileStep::None;
        failEnding_.clear();
    }
    int failuresInjected() {
        std::lock_guard<std::mutex> lock(faultMutex_);
        return failuresInjected_;
    }
    int replacesStarted() {
        std::lock_guard<std::mutex> lock(faultMutex_);
        return replacesStarted_;
    }
    // Flushes of replaced files (their folders' are counted by folderFlushes).
    int fileFlushes() {
        std::lock_guard<std::mutex> lock(faultMutex_);
        return fileFlushes_;
    }

    void makeUnreadable(const std::string& path) { unreadable_.insert(path); }
    // Every folder flush fails from now on (or succeeds again); flushes are counted.
    void failFolderFlushes(bool fail) { failFolderFlushes_ = fail; }
    int folderFlushes() const { return folderFlushes_; }

    bool replaceStep(FileStep step, const std::string& tempPath, const std::string& path,
                     std::string_view data) override;
    std::optional<std::string> readAll(const std::string& path) override;
    int textOpenRead(const std::string& path) override;

  protected:
    bool flushFolder(int dirFd) override;

  private:
    std::set<std::string> unreadable_;
    std::atomic<bool> failFolderFlushes_ = false;
    std::atomic<int> folderFlushes_ = 0;
    std::mutex faultMutex_;
    FileStep failStep_ = FileStep::None;
    int failTimes_ = 0;
    int failCause_ = 0;
    std::string failEnding_;
    int failuresInjected_ = 0;
    int replacesStarted_ = 0;
    int fileFlushes_ = 0;
};

// Real sockets on 127.0.0.1 only. A listener never takes the port it is asked for: it gets
// a free one, and connects to the asked-for port from any test platform of this process go
// there, so tests never need the game's real ports and never collide with a running game.
// Frame time-outs run on the clock handed to useClock (the test platform's manual clock),
// so a test moves past them exactly; connecting and draining keep real time.
class LoopbackSockets : public AsioSockets {
  public:
    LoopbackSockets() : AsioSockets(true) {}
    ~LoopbackSockets() override;
    // The port a listener asked for `requested` really uses, -1 when none listens.
    static int remappedPort(int requested);
    void useClock(Clock& clock) { clock_ = &clock; }
    // Every listen is refused from now on (or is served again), as when another program
    // holds the port.
    void takePort(bool taken) { portTaken_ = taken; }
    int listen(int port, int clients, const SocketLimits& limits) override {
        return portTaken_ ? -1 : AsioSockets::listen(port, clients, limits);
    }

  protected:
    int bindPortFor(int) override { return 0; }
    void listening(int requested, int actual) override;
    void stoppedListening(int requested, int actual) override;
    int connectPortFor(int requested) override;
    int64_t nowMs() override { return clock_ ? clock_->runMs() : AsioSockets::nowMs(); }

  private:
    std::vector<std::pair<int, int>> mine_;
    bool portTaken_ = false;
    Clock* clock_ = nullptr;
};

// A video player a test scripts: it opens what the test lets it (any path unless `openable`
// is false), then reports the status, position, duration and picture the test sets. Opens,
// closes and fetches are counted; an end event is posted by the test with postEnd().
class ScriptedVideoPlayer : public VideoPlayer {
  public:
    bool open(const std::string& path, bool loop) override;
    VideoStatus status() override { return status_; }
    int64_t positionMs() override { return position; }
    int64_t durationMs() override { return duration; }
    VideoFetch currentFrame(VideoFrame& out) override;
    bool fetchFailed() const override { return failed_; }
    void setVolume(double v) override { volume_ = v; }
    double volume() const override { return volume_; }
    void close() override;
    bool takeEndEvent() override { return std::exchange(endPosted_, false); }

    void setStatus(VideoStatus s) { status_ = s; }
    void postEnd() { endPosted_ = true; }

    bool openable = true;
    int64_t position = 0;
    int64_t duration = 0;
    // What the next fetches give: a picture of this size (serial counting up), nothing yet, or
    // a failure.
    VideoFetch fetch = VideoFetch::Ready;
    int frameWidth = 640;
    int frameHeight = 360;
    std::string openedPath;
    bool openedLooping = false;
    int opens = 0;
    int closes = 0;
    int fetches = 0;

  private:
    VideoStatus status_ = VideoStatus::Closed;
    double volume_ = 1;
    bool failed_ = false;
    bool endPosted_ = false;
    uint64_t serial_ = 0;
    std::vector<uint8_t> pixels_;
};

class TestPlatform : public Platform {
  public:
    // Makes a fresh folder under $TMPDIR (or /tmp) holding data/, work/ and program/; the
    // files are confined to data/ (storage confines them again to the root it chooses).
    TestPlatform();
    // Removes the whole temporary folder (without following links).
    ~TestPlatform() override;
    TestPlatform(const TestPlatform&) = delete;
    TestPlatform& operator=(const TestPlatform&) = delete;

    Clock& clock() override { return clock_; }
    FileSystem& files() override { return files_; }
    Environment& env() override { return env_; }
    Logger& log() override { return log_; }
    Sockets& sockets() override { return sockets_; }
    // The real client: tests reach the local account service on loopback.
    Http& http() override { return http_; }
    Drawing* drawing() override { return &drawing_; }
    Input& input() override { return input_; }
    VideoPlayer& video() override { return video_; }
    AudioOutput& audio() override { return audio_; }
    // QUORVANE_DATA_ROOT from the map when set, else the fresh data/ folder.
    std::string dataRoot() override;

    // The temporary folder that holds everything of this instance.
    const std::string& root() const { return root_; }

    ManualClock clock_;
    FaultyFileSystem files_;
    MapEnvironment env_;
    RecordingLogger log_;
    LoopbackSockets sockets_;
    CurlHttp http_;
    RecordingDrawing drawing_;
    ScriptedInput input_;
    ScriptedVideoPlayer video_;
    RecordingAudio audio_;

  private:
    std::string root_;
    bool ownsRoot_ = false;
};
