// The test back end: clocks a test moves by hand, a recorded log, an environment map,
// a fresh temporary data root per instance and the real file system with injectable
// failures of the atomic replace.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/asio_sockets.h"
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

    void set(const std::string& name, const std::string& value) { vars_[name] = value; }
    void unset(const std::string& name) { vars_.erase(name); }
    void setProgramDir(const std::string& dir) { programDir_ = dir; }
    void setWorkingDir(const std::string& dir) { workingDir_ = dir; }

  private:
    std::map<std::string, std::string> vars_;
    std::string programDir_, workingDir_;
};

// The real file system, except that a chosen step of the atomic replace can be made to
// fail (without being performed) for the next `times` replaces, or for every one.
class FaultyFileSystem : public PosixFileSystem {
  public:
    void failReplaceStep(FileStep step, int times = 1) {
        failStep_ = step;
        failTimes_ = times;
    }
    void failReplaceStepAlways(FileStep step) { failReplaceStep(step, -1); }
    void clearFailures() { failStep_ = FileStep::None; }
    int failuresInjected() const { return failuresInjected_; }
    int replacesStarted() const { return replacesStarted_; }

    bool replaceStep(FileStep step, const std::string& tempPath, const std::string& path,
                     std::string_view data) override;

  private:
    FileStep failStep_ = FileStep::None;
    int failTimes_ = 0;
    int failuresInjected_ = 0;
    int replacesStarted_ = 0;
};

// Real sockets on 127.0.0.1 only. A listener never takes the port it is asked for: it gets
// a free one, and connects to the asked-for port from any test platform of this process go
// there, so tests never need the game's real ports and never collide with a running game.
class LoopbackSockets : public AsioSockets {
  public:
    LoopbackSockets() : AsioSockets(true) {}
    ~LoopbackSockets() override;
    // The port a listener asked for `requested` really uses, -1 when none listens.
    static int remappedPort(int requested);

  protected:
    int bindPortFor(int) override { return 0; }
    void listening(int requested, int actual) override;
    void stoppedListening(int requested, int actual) override;
    int connectPortFor(int requested) override;

  private:
    std::vector<std::pair<int, int>> mine_;
};

class TestPlatform : public Platform {
  public:
    // Makes a fresh folder under $TMPDIR (or /tmp) holding data/, work/ and program/.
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
    Drawing* drawing() override { return &drawing_; }
    // QUORVANE_DATA_ROOT from the map when set, else the fresh data/ folder.
    std::string dataRoot() override;

    // The temporary folder that holds everything of this instance.
    const std::string& root() const { return root_; }

    ManualClock clock_;
    FaultyFileSystem files_;
    MapEnvironment env_;
    RecordingLogger log_;
    LoopbackSockets sockets_;
    RecordingDrawing drawing_;

  private:
    std::string root_;
    bool ownsRoot_ = false;
};
