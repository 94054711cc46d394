// The real program started as a server directory (public or private) in a child process,
// stopped cleanly.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/spawn_process.h"

// Its data root is root/data, its home root/home and its output root/directory.log.
class DirectoryProcess {
  public:
    ~DirectoryProcess() { stop(); }
    bool start(const char* program, const std::string& root, int port, const std::string& service) {
        return spawn(
            program, root, port,
            {{"QUORVANE_DIRECTORY_HOST", "1"}, {"QUORVANE_LOCAL_ACCOUNT_SERVICE", service}},
            {"QUORVANE_PRIVATE_DIRECTORY_HOST"});
    }
    // A private directory: devices are admitted by key, so no account service is named.
    bool startPrivate(const char* program, const std::string& root, int port) {
        return spawn(program, root, port, {{"QUORVANE_PRIVATE_DIRECTORY_HOST", "1"}},
                     {"QUORVANE_DIRECTORY_HOST", "QUORVANE_LOCAL_ACCOUNT_SERVICE"});
    }
    // Whether the program logged its listening state since this start, within the deadline.
    bool waitListening(int seconds) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            std::ifstream in(log_, std::ios::binary);
            in.seekg(std::streamoff(logStart_));
            const std::string text{std::istreambuf_iterator<char>(in), {}};
            if (text.find("QVNet state=1,") != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // A clean stop: SIGTERM and the exit status 0 within the deadline.
    bool stop() {
        if (pid_ <= 0) return true;
        kill(pid_, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int status = 0;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                pid_ = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        pid_ = -1;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

  private:
    bool spawn(const char* program, const std::string& root, int port,
               std::vector<std::pair<std::string, std::string>> role,
               std::vector<std::string> unset) {
        log_ = root + "/directory.log";
        const int log = open(log_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (log < 0) return false;
        logStart_ = size_t(lseek(log, 0, SEEK_END));
        SpawnSpec spec;
        spec.args = {program};
        spec.unsetEnv = std::move(unset);
        spec.unsetEnv.push_back("QUORVANE_GALAXY_NAME");
        spec.setEnv = {{"HOME", root + "/home"},
                       {"QUORVANE_DEDICATED_HOST", "1"},
                       {"QUORVANE_LISTEN_PORT", std::to_string(port)},
                       {"QUORVANE_DATA_ROOT", root + "/data"}};
        for (auto& entry : role) spec.setEnv.push_back(std::move(entry));
        spec.out = spec.err = log;
        spec.closeInChild = {log};
        pid_ = spawnProcess(spec);
        close(log);
        return pid_ > 0;
    }
    pid_t pid_ = -1;
    std::string log_;
    size_t logStart_ = 0;
};
