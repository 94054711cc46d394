// The real program started as a server directory in a child process, stopped cleanly.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/spawn_process.h"

// Its data root is root/data, its home root/home and its output root/directory.log.
class DirectoryProcess {
  public:
    ~DirectoryProcess() { stop(); }
    bool start(const char* program, const std::string& root, int port, const std::string& service) {
        const int log =
            open((root + "/directory.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (log < 0) return false;
        SpawnSpec spec;
        spec.args = {program};
        spec.unsetEnv = {"QUORVANE_PRIVATE_DIRECTORY_HOST", "QUORVANE_GALAXY_NAME"};
        spec.setEnv = {{"HOME", root + "/home"},
                       {"QUORVANE_DEDICATED_HOST", "1"},
                       {"QUORVANE_DIRECTORY_HOST", "1"},
                       {"QUORVANE_LISTEN_PORT", std::to_string(port)},
                       {"QUORVANE_DATA_ROOT", root + "/data"},
                       {"QUORVANE_LOCAL_ACCOUNT_SERVICE", service}};
        spec.out = spec.err = log;
        spec.closeInChild = {log};
        pid_ = spawnProcess(spec);
        close(log);
        return pid_ > 0;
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
    pid_t pid_ = -1;
};
