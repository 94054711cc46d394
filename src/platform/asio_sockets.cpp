#include "platform/asio_sockets.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>

using asio::ip::tcp;
using SteadyTime = std::chrono::steady_clock::time_point;

namespace {

// Bytes read from one connection per poll, so one fast peer cannot hold up a frame.
constexpr size_t kReadBudget = 8u << 20;
// New connections taken per listener per poll.
constexpr int kAcceptsPerPoll = 64;
// How long a closed connection keeps trying to deliver what was sent before it.
constexpr auto kDrainTime = std::chrono::seconds(5);

struct Outgoing {
    std::vector<uint8_t> bytes;
    size_t at = 0;
    size_t waiting() const { return bytes.size() - at; }
};

// Writes what the socket takes now; false on a broken connection.
bool flush(tcp::socket& s, Outgoing& out) {
    while (out.waiting() > 0) {
        asio::error_code ec;
        size_t n = s.write_some(asio::buffer(out.bytes.data() + out.at, out.waiting()), ec);
        if (ec == asio::error::would_block || ec == asio::error::try_again) break;
        if (ec) return false;
        out.at += n;
    }
    if (out.waiting() == 0) {
        out.bytes.clear();
        out.at = 0;
    } else if (out.at > (1u << 20) && out.at > out.bytes.size() / 2) {
        out.bytes.erase(out.bytes.begin(), out.bytes.begin() + std::ptrdiff_t(out.at));
        out.at = 0;
    }
    return true;
}

void hangUp(tcp::socket& s) {
    asio::error_code ec;
    s.shutdown(tcp::socket::shutdown_both, ec);
    s.close(ec);
}

void prepare(tcp::socket& s) {
    asio::error_code ec;
    s.non_blocking(true, ec);
    s.set_option(tcp::no_delay(true), ec);
}

}  // namespace

struct AsioSockets::Impl {
    struct Listener {
        explicit Listener(asio::io_context& io) : acceptor(io) {}
        tcp::acceptor acceptor;
        int requested = 0;
        int actual = 0;
        int maxClients = 0;
        size_t maxIncoming = 0;
    };
    struct Connection {
        Connection(tcp::socket s, size_t maxIncoming) : socket(std::move(s)), reader(maxIncoming) {}
        tcp::socket socket;
        int listener = -1;
        SocketFrameReader reader;
        Outgoing out;
        bool broken = false;
    };
    // A connection this side closed: it delivers what was sent before the close, then
    // reads the peer's last bytes away until the peer hangs up, so that closing with unread
    // input does not reset the connection and lose the messages still on their way.
    struct Draining {
        explicit Draining(tcp::socket s) : socket(std::move(s)) {}
        tcp::socket socket;
        Outgoing out;
        bool sentAll = false;
        SteadyTime until;
    };

    asio::io_context io;
    bool loopbackOnly = false;
    int nextId = 0;
    std::map<int, std::unique_ptr<Listener>> listeners;
    std::map<int, std::unique_ptr<Connection>> connections;
    std::vector<std::unique_ptr<Draining>> draining;
    std::vector<SocketEvent> pending;
    std::vector<uint8_t> stage = std::vector<uint8_t>(65536);
    std::vector<std::vector<uint8_t>> messages;

    int liveFrom(int listener) const {
        int n = 0;
        for (const auto& [id, c] : connections) n += c->listener == listener ? 1 : 0;
        return n;
    }

    void disconnected(std::vector<SocketEvent>& events, int id) {
        SocketEvent e;
        e.kind = SocketEventKind::Disconnect;
        e.socket = e.peer = id;
        events.push_back(std::move(e));
    }

    // False once the draining connection is done with.
    bool drain(Draining& d) {
        if (!d.sentAll) {
            if (!flush(d.socket, d.out)) return false;
            if (d.out.waiting() > 0) return true;
            asio::error_code ec;
            d.socket.shutdown(tcp::socket::shutdown_send, ec);
            if (ec) return false;
            d.sentAll = true;
        }
        for (;;) {
            asio::error_code ec;
            size_t n = d.socket.read_some(asio::buffer(stage.data(), stage.size()), ec);
            if (ec == asio::error::would_block || ec == asio::error::try_again) return true;
            if (ec || n == 0) return false;
        }
    }

    // Reads and writes one connection; false when it has gone.
    bool service(int id, Connection& c, std::vector<SocketEvent>& events) {
        if (c.broken || !flush(c.socket, c.out)) return false;
        size_t budget = kReadBudget;
        while (budget > 0) {
            asio::error_code ec;
            size_t n = c.socket.read_some(asio::buffer(stage.data(), stage.size()), ec);
            if (ec == asio::error::would_block || ec == asio::error::try_again) break;
            if (ec || n == 0) return false;
            budget -= std::min(budget, n);
            messages.clear();
            bool ok = c.reader.feed(stage.data(), n, messages);
            for (auto& m : messages) {
                SocketEvent e;
                e.kind = SocketEventKind::Data;
                e.socket = e.peer = id;
                e.bytes = std::move(m);
                events.push_back(std::move(e));
            }
            if (!ok) return false;
        }
        return true;
    }
};

AsioSockets::AsioSockets(bool loopbackOnly) : impl_(std::make_unique<Impl>()) {
    impl_->loopbackOnly = loopbackOnly;
}

AsioSockets::~AsioSockets() {
    for (auto& [id, c] : impl_->connections) hangUp(c->socket);
    for (auto& d : impl_->draining) hangUp(d->socket);
    for (auto& [id, l] : impl_->listeners) {
        asio::error_code ec;
        l->acceptor.close(ec);
    }
}

int AsioSockets::listen(int port, int maxClients, size_t maxIncoming) {
    if (port < 0 || port > 65535) return -1;
    int bindPort = bindPortFor(port);
    if (bindPort < 0 || bindPort > 65535) return -1;
    auto l = std::make_unique<Impl::Listener>(impl_->io);
    asio::ip::address_v4 where =
        impl_->loopbackOnly ? asio::ip::address_v4::loopback() : asio::ip::address_v4::any();
    tcp::endpoint ep(where, uint16_t(bindPort));
    asio::error_code ec;
    l->acceptor.open(ep.protocol(), ec);
    if (!ec) l->acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) l->acceptor.bind(ep, ec);
    if (!ec) l->acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (!ec) l->acceptor.non_blocking(true, ec);
    tcp::endpoint local;
    if (!ec) local = l->acceptor.local_endpoint(ec);
    if (ec) return -1;
    l->requested = port;
    l->actual = local.port();
    l->maxClients = std::max(0, maxClients);
    l->maxIncoming = maxIncoming;
    int id = impl_->nextId++;
    listening(l->requested, l->actual);
    impl_->listeners.emplace(id, std::move(l));
    return id;
}

int AsioSockets::connect(const std::string& host, int port, int timeoutMs, size_t maxIncoming) {
    std::string target = host;
    if (impl_->loopbackOnly) {
        if (host != "127.0.0.1" && host != "localhost") return -1;
        target = "127.0.0.1";
    }
    int realPort = connectPortFor(port);
    if (realPort <= 0 || realPort > 65535) return -1;
    asio::error_code ec;
    tcp::resolver resolver(impl_->io);
    auto found = resolver.resolve(target, std::to_string(realPort), ec);
    if (ec) return -1;
    SteadyTime deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(1, timeoutMs));
    for (const auto& entry : found) {
        auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) break;
        tcp::socket s(impl_->io);
        // Shared so that the completion is safe to run whenever the context delivers it.
        auto result =
            std::make_shared<std::pair<bool, asio::error_code>>(false, asio::error_code());
        s.async_connect(entry.endpoint(), [result](const asio::error_code& e) {
            result->first = true;
            result->second = e;
        });
        impl_->io.restart();
        impl_->io.run_for(left);
        if (!result->first) {
            // Timed out: cancel and let the aborted completion run before moving on.
            s.close(ec);
            impl_->io.restart();
            impl_->io.run_for(std::chrono::seconds(1));
            continue;
        }
        if (result->second) continue;
        prepare(s);
        int id = impl_->nextId++;
        impl_->connections.emplace(id,
                                   std::make_unique<Impl::Connection>(std::move(s), maxIncoming));
        SocketEvent e;
        e.kind = SocketEventKind::Connect;
        e.socket = e.peer = id;
        impl_->pending.push_back(std::move(e));
        return id;
    }
    return -1;
}

int64_t AsioSockets::send(int socket, const uint8_t* data, size_t size) {
    auto it = impl_->connections.find(socket);
    if (it == impl_->connections.end() || it->second->broken) return -1;
    Impl::Connection& c = *it->second;
    if (size > UINT32_MAX || (size > 0 && !data)) return -1;
    if (c.out.waiting() + kSocketFrameHeaderSize + size > kMaxPendingOut) return -1;
    size_t at = c.out.bytes.size();
    c.out.bytes.resize(at + kSocketFrameHeaderSize);
    socketFrameHeaderWrite(c.out.bytes.data() + at, uint32_t(size));
    c.out.bytes.insert(c.out.bytes.end(), data, data + size);
    if (!flush(c.socket, c.out)) {
        c.broken = true;
        return -1;
    }
    return int64_t(size + kSocketFrameHeaderSize);
}

void AsioSockets::close(int socket) {
    if (auto l = impl_->listeners.find(socket); l != impl_->listeners.end()) {
        asio::error_code ec;
        l->second->acceptor.close(ec);
        stoppedListening(l->second->requested, l->second->actual);
        impl_->listeners.erase(l);
        return;
    }
    auto it = impl_->connections.find(socket);
    if (it == impl_->connections.end()) return;
    Impl::Connection& c = *it->second;
    if (c.broken) {
        hangUp(c.socket);
    } else {
        auto d = std::make_unique<Impl::Draining>(std::move(c.socket));
        d->out = std::move(c.out);
        d->until = std::chrono::steady_clock::now() + kDrainTime;
        if (impl_->drain(*d)) {
            impl_->draining.push_back(std::move(d));
        } else {
            hangUp(d->socket);
        }
    }
    impl_->connections.erase(it);
    impl_->disconnected(impl_->pending, socket);
}

std::vector<SocketEvent> AsioSockets::poll() {
    std::vector<SocketEvent> events = std::move(impl_->pending);
    impl_->pending.clear();

    for (auto& [id, l] : impl_->listeners) {
        for (int i = 0; i < kAcceptsPerPoll; ++i) {
            tcp::socket s(impl_->io);
            asio::error_code ec;
            l->acceptor.accept(s, ec);
            if (ec) break;
            if (impl_->liveFrom(id) >= l->maxClients) {
                hangUp(s);
                continue;
            }
            prepare(s);
            int cid = impl_->nextId++;
            auto c = std::make_unique<Impl::Connection>(std::move(s), l->maxIncoming);
            c->listener = id;
            impl_->connections.emplace(cid, std::move(c));
            SocketEvent e;
            e.kind = SocketEventKind::Connect;
            e.socket = id;
            e.peer = cid;
            events.push_back(std::move(e));
        }
    }

    for (auto it = impl_->connections.begin(); it != impl_->connections.end();) {
        if (impl_->service(it->first, *it->second, events)) {
            ++it;
            continue;
        }
        hangUp(it->second->socket);
        impl_->disconnected(events, it->first);
        it = impl_->connections.erase(it);
    }

    SteadyTime now = std::chrono::steady_clock::now();
    auto& d = impl_->draining;
    for (size_t i = d.size(); i-- > 0;) {
        if (now < d[i]->until && impl_->drain(*d[i])) continue;
        hangUp(d[i]->socket);
        d.erase(d.begin() + std::ptrdiff_t(i));
    }
    return events;
}

int AsioSockets::localPort(int socket) const {
    asio::error_code ec;
    if (auto l = impl_->listeners.find(socket); l != impl_->listeners.end()) {
        return l->second->actual;
    }
    auto c = impl_->connections.find(socket);
    if (c == impl_->connections.end()) return -1;
    tcp::endpoint ep = c->second->socket.local_endpoint(ec);
    return ec ? -1 : ep.port();
}

size_t AsioSockets::openConnections() const {
    return impl_->connections.size();
}
