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

    int listen(int port, int maxClients, size_t maxIncoming) override;
    int connect(const std::string& host, int port, int timeoutMs, size_t maxIncoming) override;
    int64_t send(int socket, const uint8_t* data, size_t size) override;
    void close(int socket) override;
    std::vector<SocketEvent> poll() override;

    // The local port of a listener or connection, -1 for an unknown id.
    int localPort(int socket) const;
    // Connections (not listeners) now open.
    size_t openConnections() const;

    // Bytes a connection may have waiting to leave; a send beyond it fails.
    static constexpr size_t kMaxPendingOut = 32u << 20;

  protected:
    // The port actually bound for a requested one (0 lets the system choose).
    virtual int bindPortFor(int requested) { return requested; }
    // Told when a listener for `requested` is open on `actual`, and when it closes.
    virtual void listening(int /*requested*/, int /*actual*/) {}
    virtual void stoppedListening(int /*requested*/, int /*actual*/) {}
    // The port a connect to `requested` really goes to.
    virtual int connectPortFor(int requested) { return requested; }

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
