// The host's poll under a flood: 8 connections, each from its own address, pour frames at a
// host as fast as the network takes them, while an honest client sends one message at a time
// and waits for its echo. Frames are paced at 60 a second like a dedicated host's. Each
// iteration is one host frame (the socket poll, the transport's share of the events and its
// pump), timed by hand; the counters give the longest poll and the honest client's round
// trips (see the counters). Floods: small messages, the largest messages a client may send, and
// empty frames (each connection is dropped at its first frame and comes straight back).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../tests/support/raw_socket.h"
#include "game.h"
#include "net/network_transport.h"
#include "net/packet_header.h"
#include "platform/byte_buffer.h"
#include "platform/test_platform.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPort = 6517;
constexpr int kFlooders = 8;
constexpr auto kFrame = std::chrono::microseconds(16667);

double threadCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

enum Flood : int64_t { kSmall = 0, kLargest = 1, kEmpty = 2 };

std::vector<uint8_t> floodBytes(Flood kind) {
    size_t payload = kind == kSmall     ? kPacketHeaderSize
                     : kind == kLargest ? kMaxClientMessageSize
                                        : 0;
    std::vector<uint8_t> frame(kSocketFrameHeaderSize + payload, 0);
    socketFrameHeaderWrite(frame.data(), uint32_t(payload));
    if (payload > 0) {
        writeU32LE(frame.data() + kSocketFrameHeaderSize, kPacketMagic);
        writeU32LE(frame.data() + kSocketFrameHeaderSize + 8, kMessageHeartbeat);
    }
    std::vector<uint8_t> out;
    while (out.size() < (256u << 10)) out.insert(out.end(), frame.begin(), frame.end());
    return out;
}

// One flooding connection: writes until the host drops it, then connects again.
void flood(int port, std::string from, Flood kind, int sendBuffer, const std::atomic<bool>& stop) {
    std::vector<uint8_t> bytes = floodBytes(kind);
    while (!stop) {
        int fd = rawConnect(port, from.c_str());
        if (fd < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        timeval wait{0, 50000};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
        if (sendBuffer > 0) ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
        // A send cut short by its time-out goes on where it stopped: the frames stay whole.
        for (size_t at = 0; !stop;) {
            ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) break;
            if (n > 0) at = (at + size_t(n)) % bytes.size();
        }
        ::close(fd);
    }
}

void BM_HostPollUnderFlood(benchmark::State& state) {
    Flood kind = Flood(state.range(0));
    TestPlatform hostPlatform, clientPlatform;
    Game host{hostPlatform};
    Sockets& hs = host.platform.sockets();
    Sockets& cs = clientPlatform.sockets();
    if (hs.listen(kPort, 16, networkHostSocketLimits()) < 0) {
        state.SkipWithError("cannot listen");
        return;
    }
    int port = LoopbackSockets::remappedPort(kPort);
    int toHost = cs.connect("127.0.0.1", kPort, 2000, networkClientSocketLimits());
    std::atomic<bool> stop{false};
    std::vector<std::thread> flooders;
    for (int i = 0; i < kFlooders; ++i) {
        flooders.emplace_back(flood, port, "127.0.0." + std::to_string(i + 2), kind,
                              int(state.range(1)) << 10, std::cref(stop));
    }

    int honest = -1;
    std::vector<uint8_t> ping(100, 0x33);
    packetHeaderWrite(ping, host.ServerController.BuildID, kMessageOrders);
    ping.resize(100);
    Clock::time_point sentAt{};
    bool waiting = false;
    double pollSum = 0, rttMax = 0, rttSum = 0;
    std::vector<double> pollTimes, pollCpu;
    int64_t polls = 0, trips = 0, floodMessages = 0;

    // One host frame: the socket poll and everything the transport does with it.
    auto hostFrame = [&] {
        for (SocketEvent& e : hs.poll()) {
            if (e.kind == SocketEventKind::Connect && honest < 0) honest = e.peer;
            if (e.kind != SocketEventKind::Data) continue;
            PacketHeader h;
            if (!packetHeaderRead(e.bytes.data(), e.bytes.size(), h)) continue;
            if (h.type >= kMessageTransportCapability && h.type <= kMessageTransportAck) {
                if (!scr_NetworkTransportReceive(host, e.socket, e.bytes.data(), e.bytes.size(),
                                                 h.type, true)) {
                    scr_NetworkTransportAbort(host, e.socket);
                }
            } else if (e.socket == honest) {
                scr_NetworkSend(host, e.socket, e.bytes);
            } else {
                ++floodMessages;
            }
        }
        scr_NetworkTransportStep(host);
    };
    auto clientFrame = [&] {
        for (SocketEvent& e : cs.poll()) {
            if (e.kind == SocketEventKind::Connect ||
                (e.kind == SocketEventKind::Data && waiting)) {
                if (e.kind == SocketEventKind::Data) {
                    double rtt =
                        std::chrono::duration<double, std::milli>(Clock::now() - sentAt).count();
                    rttMax = std::max(rttMax, rtt);
                    rttSum += rtt;
                    ++trips;
                }
                sentAt = Clock::now();
                waiting = cs.send(toHost, ping.data(), ping.size()) > 0;
            }
        }
    };
    // The honest client first, so the flood cannot keep it out; then the flood gets going.
    for (auto until = Clock::now() + std::chrono::seconds(2); Clock::now() < until && !waiting;) {
        hostFrame();
        clientFrame();
    }
    for (int i = 0; i < 30; ++i) {
        hostFrame();
        clientFrame();
        std::this_thread::sleep_for(kFrame);
    }
    rttMax = rttSum = 0;
    trips = floodMessages = 0;

    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        double cpuStart = threadCpuSeconds();
        hostFrame();
        double took = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(took);
        pollTimes.push_back(took);
        pollCpu.push_back(threadCpuSeconds() - cpuStart);
        pollSum += took;
        ++polls;
        clientFrame();
        std::this_thread::sleep_until(start + kFrame);
    }
    stop = true;
    for (auto& t : flooders) t.join();

    auto rank = [](std::vector<double>& v, double q) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[size_t(q * double(v.size() - 1))] * 1e3;
    };
    state.counters["poll_max_ms"] = rank(pollTimes, 1);
    state.counters["poll_p99_ms"] = rank(pollTimes, 0.99);
    // The host thread's own time, without the moments another process had the core.
    state.counters["poll_cpu_max_ms"] = rank(pollCpu, 1);
    state.counters["poll_mean_ms"] = polls ? pollSum / double(polls) * 1e3 : 0;
    state.counters["rtt_max_ms"] = rttMax;
    state.counters["rtt_mean_ms"] = trips ? rttSum / double(trips) : 0;
    state.counters["round_trips"] = double(trips);
    state.counters["flood_msgs_per_poll"] = polls ? double(floodMessages) / double(polls) : 0;
}
// The second argument is each flooder's own send buffer in KiB (0: the system's choice). On
// loopback the flooders' kernel work is done on the host's thread when the host reads from
// them or resets them (freeing a dropped flooder's whole send queue, several MiB), which a
// remote attacker's machine would do itself; 64 KiB keeps that cost out of the figures.
BENCHMARK(BM_HostPollUnderFlood)
    ->ArgNames({"flood", "sndbuf_kib"})
    ->ArgsProduct({{kSmall, kLargest, kEmpty}, {64, 0}})
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
