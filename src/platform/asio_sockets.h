// The socket layer on standalone Asio: non-blocking TCP, polled once per frame.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/sockets.h"

class AsioSockets : public Sockets {
  public:
    // Listeners bind to every IPv4 interface, or to 127.0.0.1 alone when `loopbackOnly`,
    // which also refuses connects to anything but the loopback address.
    explicit AsioSockets(bool loopbackOnly = false);
    ~AsioSockets() override;
    AsioSockets(const AsioSockets&) = delete;
    AsioSockets& operator=(const AsioSockets&) = delete;

    int listen(int port, int maxClients, const SocketLimits& limits) override;
    int connect(const std::string& host, int port, int timeoutMs,
                const SocketLimits& limits) override;
    int64_t send(int socket, const uint8_t* data, size_t size) override;
    void close(int socket) override;
    std::vector<SocketEvent> poll() override;
    void admit(int socket) override;
    size_t pendingOutBytes() const override;

    // The local port of a listener or connection, -1 for an unknown id or a connection
    // still under way.
    int localPort(int socket) const;
    // Connections (not listeners) now open or under way.
    size_t openConnections() const;

    // Bytes a connection may have waiting to leave; a send beyond it fails.
    static constexpr size_t kMaxPendingOut = 32u << 20;
    // The most one poll does over all connections together; each connection's own limits
    // apply within it, and what is left waits for later polls.
    static constexpr size_t kPollMessages = 2048;
    static constexpr size_t kPollBytes = 2u << 20;

  protected:
    // The port actually bound for a requested one (0 lets the system choose).
    virtual int bindPortFor(int requested) { return requested; }
    // Told when a listener for `requested` is open on `actual`, and when it closes.
    virtual void listening(int /*requested*/, int /*actual*/) {}
    virtual void stoppedListening(int /*requested*/, int /*actual*/) {}
    // The port a connect to `requested` really goes to.
    virtual int connectPortFor(int requested) { return requested; }
    // The millisecond clock of the connections' frame time-outs.
    virtual int64_t nowMs();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
