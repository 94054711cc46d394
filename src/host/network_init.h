// The network start-up of obj_ServerController (every network and session field's start
// value, the environment switches, marker files and the network ini) and the connection trace.
#pragma once
#include <cstddef>
#include <cstdint>

struct Game;
struct SocketEvent;

inline constexpr uint32_t kBuildID = 2000004;
inline constexpr uint32_t kReleaseBuildID = 30;
// At most this many events are traced between two resets of the count.
inline constexpr int kConnectionTraceEvents = 80;

// Runs once, when obj_ServerController is created.
void scr_NetworkInit(Game& g);

// What a traced event carries: a networking event (kind 1), or an HTTP answer's completion
// status and HTTP status (kind 2).
struct ConnectionTraceEvent {
    const SocketEvent* network = nullptr;
    int httpCompletion = 0;
    int httpStatus = 0;
};

// Kind 0 prints the connection state when it changed; kind 1 a networking event, kind 2 an
// HTTP answer, at most kConnectionTraceEvents of them since the count was last reset.
void scr_AndroidConnectionTrace(Game& g, int kind, const ConnectionTraceEvent& event = {});
