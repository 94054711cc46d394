// The headless back end: real files, clocks and environment, a stderr log, no drawing.
// Dedicated and directory hosts run on it; the desktop back end builds on it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/asio_sockets.h"
#include "platform/curl_http.h"
#include "platform/platform.h"
#include "platform/posix_files.h"

// The steady clock for run time and work slices; the computer's local time for dates.
class SystemClock : public Clock {
  public:
    SystemClock();
    int64_t runMs() override;
    int64_t timerUs() override;
    double dateTimeNow() override;

  private:
    int64_t startNs_;
};

// One line per call on stderr (unbuffered, so a supervisor sees each line at once).
// Control characters are shown as \xHH so text from a peer cannot forge extra lines.
class StderrLogger : public Logger {
  public:
    void debug(std::string_view line) override;
};

// The process environment. The working folder is the runtime's writable folder, where
// files opened by a bare name live: $XDG_DATA_HOME/Quorvane, else
// ~/.local/share/Quorvane, else "Quorvane" under the current folder.
class ProcessEnvironment : public Environment {
  public:
    std::string get(const std::string& name) override;
    std::string programDir() override;
    std::string workingDir() override;
    std::vector<std::string> interfaceIPv4Addresses() override;
};

class HeadlessPlatform : public Platform {
  public:
    // Creates the working folder when missing and it holds the data root; confines the files
    // to the data root.
    HeadlessPlatform();
    Clock& clock() override { return clock_; }
    FileSystem& files() override { return files_; }
    Environment& env() override { return env_; }
    Logger& log() override { return log_; }
    Sockets& sockets() override { return sockets_; }
    Http& http() override { return http_; }
    // Nothing sounds here; the plays are kept for whoever looks.
    AudioOutput& audio() override { return audio_; }
    // QUORVANE_DATA_ROOT when set and not empty, else the working folder.
    std::string dataRoot() override;

  private:
    SystemClock clock_;
    PosixFileSystem files_;
    ProcessEnvironment env_;
    StderrLogger log_;
    AsioSockets sockets_;
    CurlHttp http_;
    RecordingAudio audio_;
};

// Shared by the back ends: the local civil time of a Unix time, in days since 1970-01-01.
double localDateTimeFromUnix(int64_t seconds, int64_t nanoseconds);
