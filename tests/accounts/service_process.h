// Runs the local account service as a real process for end-to-end tests: started on a free
// loopback port, ready once it has said so (waited for with a deadline), stopped on scope exit.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/spawn_process.h"

class ServiceProcess {
  public:
    ServiceProcess() = default;
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;
    ~ServiceProcess() { stop(); }

    // Starts `serve` on port 0 and waits up to 10 s for "ready port=N". False on failure.
    bool start(const std::string& binary, const std::string& db,
               std::vector<std::string> extra = {}) {
        int out[2];
        if (pipe(out) != 0) return false;
        std::vector<std::string> args{binary, "serve", "--db", db, "--port", "0"};
        args.insert(args.end(), extra.begin(), extra.end());
        SpawnSpec spec;
        spec.args = args;
        spec.out = out[1];
        spec.closeInChild = {out[0], out[1]};
        pid_ = spawnProcess(spec);
        close(out[1]);
        if (pid_ < 0) {
            close(out[0]);
            return false;
        }
        std::string got;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (got.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd p{out[0], POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char buf[256];
            ssize_t n = read(out[0], buf, sizeof buf);
            if (n <= 0) break;
            got.append(buf, size_t(n));
        }
        close(out[0]);
        constexpr std::string_view ready = "ready port=";
        if (!got.starts_with(ready)) return false;
        port_ = std::stoi(got.substr(ready.size()));
        return port_ > 0;
    }

    void stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        int status = 0;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                break;
            }
            usleep(10000);
        }
        pid_ = -1;
    }

    int port() const { return port_; }
    // Sends `sig` to the running service (SIGSTOP and SIGCONT freeze and thaw it).
    bool signal(int sig) const { return pid_ > 0 && kill(pid_, sig) == 0; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // Runs a one-shot command (create-account) with `input` on stdin; its exit status.
    static int run(const std::vector<std::string>& args, const std::string& input) {
        int in[2];
        if (pipe(in) != 0) return -1;
        const int devnull = open("/dev/null", O_WRONLY);
        SpawnSpec spec;
        spec.args = args;
        spec.in = in[0];
        spec.out = spec.err = devnull;
        spec.closeInChild = {in[0], in[1], devnull};
        const pid_t pid = spawnProcess(spec);
        close(in[0]);
        if (devnull >= 0) close(devnull);
        if (pid < 0) {
            close(in[1]);
            return -1;
        }
        if (write(in[1], input.data(), input.size()) != ssize_t(input.size())) {
        }
        close(in[1]);
        // A command that hangs fails its test instead of holding the whole run.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                return -1;
            }
            poll(nullptr, 0, 5);
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    pid_t pid_ = -1;
    int port_ = 0;
};
