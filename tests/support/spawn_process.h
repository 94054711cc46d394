// Starts a child program for end-to-end tests without running any code between fork and exec:
// the test process has threads (file workers, sockets), and a child that allocates before its
// exec can hang for ever on a lock another thread held at the fork.
#pragma once
#include <spawn.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

struct SpawnSpec {
    std::vector<std::string> args;  // args[0] is the program's path
    std::vector<std::pair<std::string, std::string>> setEnv;
    std::vector<std::string> unsetEnv;
    // Descriptors the child gets as its stdin, stdout and stderr (-1 keeps the parent's), and
    // ones it closes.
    int in = -1, out = -1, err = -1;
    std::vector<int> closeInChild;
};

// The child's pid, or -1.
inline pid_t spawnProcess(const SpawnSpec& spec) {
    if (spec.args.empty()) return -1;
    // Everything the child needs is laid out here, before the child exists.
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool dropped = false;
        for (const auto& n : spec.unsetEnv) dropped = dropped || n == name;
        for (const auto& [n, v] : spec.setEnv) dropped = dropped || n == name;
        if (!dropped) env.push_back(entry);
    }
    for (const auto& [n, v] : spec.setEnv) env.push_back(n + "=" + v);
    std::vector<char*> argv, envp;
    std::vector<std::string> args = spec.args;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return -1;
    const int targets[3] = {0, 1, 2};
    const int sources[3] = {spec.in, spec.out, spec.err};
    for (int i = 0; i < 3; ++i)
        if (sources[i] >= 0) posix_spawn_file_actions_adddup2(&actions, sources[i], targets[i]);
    for (int fd : spec.closeInChild) posix_spawn_file_actions_addclose(&actions, fd);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}
