#include "platform/asio_sockets.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>

using asio::ip::tcp;
using SteadyTime = std::chrono::steady_clock::time_point;

namespace {

// New connections taken per listener per poll.
constexpr int kAcceptsPerPoll = 64;
// Addresses whose new connections one listener keeps count of.
constexpr size_t kAllowanceAddresses = 65536;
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

// What a resolve or connect under way reports. Its completion only ever writes here, so it
// is safe whenever the context runs it, even after the connection is gone.
struct DialResult {
    bool done = false;
    asio::error_code ec;
    std::vector<tcp::endpoint> found;
};

// An outgoing connection that is not connected yet: resolving its name, then trying each
// address in turn until one answers or the time is up.
struct Dialing {
    std::shared_ptr<DialResult> result = std::make_shared<DialResult>();
    std::unique_ptr<tcp::resolver> resolver;
    std::vector<tcp::endpoint> endpoints;
    size_t next = 0;
    SteadyTime deadline;
    // Waiting for this side's earlier connection to the next address to finish closing.
    bool held = false;
};

}  // namespace

struct AsioSockets::Impl {
    struct Listener {
        explicit Listener(asio::io_context& io) : acceptor(io) {}
        tcp::acceptor acceptor;
        int requested = 0;
        int actual = 0;
        int maxClients = 0;
        // Allowances of new connections by address, once `acceptBurstPerAddress` is set.
        struct Allowance {
            double left = 0;
            int64_t atMs = 0;
        };
        std::unordered_map<std::string, Allowance> allowances;
        SocketLimits limits;
    };
    struct Connection {
        Connection(tcp::socket s, const SocketLimits& limits)
            : socket(std::move(s)), inbox(limits) {}
        tcp::socket socket;
        int listener = -1;
        SocketInbox inbox;
        Outgoing out;
        bool broken = false;
        bool admitted = false;
        std::string address;  // the peer's, for an accepted connection
        std::unique_ptr<Dialing> dialing;
    };
    // A connection this side closed: it delivers what was sent before the close, then
    // reads the peer's last bytes away until the peer hangs up, so that closing with unread
    // input does not reset the connection and lose the messages still on their way.
    struct Draining {
        explicit Draining(tcp::socket s) : socket(std::move(s)) {}
        tcp::socket socket;
        tcp::endpoint peer;
        Outgoing out;
        bool sentAll = false;
        SteadyTime until;
    };

    asio::io_context io;
    bool loopbackOnly = false;
    int nextId = 0;
    // Where the next poll starts handing out its budget, so that no connection always
    // comes last.
    int rotor = 0;
    std::map<int, std::unique_ptr<Listener>> listeners;
    std::map<int, std::unique_ptr<Connection>> connections;
    std::vector<std::unique_ptr<Draining>> draining;
    std::vector<SocketEvent> pending;
    std::vector<uint8_t> stage = std::vector<uint8_t>(65536);
    std::vector<std::vector<uint8_t>> messages;
    std::vector<int> order;

    int liveFrom(int listener) const {
        int n = 0;
        for (const auto& [id, c] : connections) n += c->listener == listener ? 1 : 0;
        return n;
    }

    int unadmittedFrom(int listener, const std::string& address) const {
        int n = 0;
        for (const auto& [id, c] : connections) {
            n += c->listener == listener && !c->admitted && c->address == address ? 1 : 0;
        }
        return n;
    }

    static void event(std::vector<SocketEvent>& events, SocketEventKind kind, int socket,
                      int peer) {
        SocketEvent e;
        e.kind = kind;
        e.socket = socket;
        e.peer = peer;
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

    bool drainingTo(const tcp::endpoint& e) const {
        for (const auto& d : draining)
            if (d->peer == e) return true;
        return false;
    }

    // Starts trying the next address; false when none is left. A connection to an address
    // this side is still closing a connection to waits until that one has ended: the peer
    // then sees the old connection end before the new one speaks (a host that takes a
    // returning player's new connection while the old one still counts would turn it away).
    bool dialNext(Connection& c) {
        Dialing& d = *c.dialing;
        if (d.next >= d.endpoints.size()) return false;
        d.held = drainingTo(d.endpoints[d.next]);
        if (d.held) return true;
        asio::error_code ec;
        c.socket.close(ec);
        d.result = std::make_shared<DialResult>();
        c.socket.async_connect(d.endpoints[d.next++], [r = d.result](const asio::error_code& e) {
            r->done = true;
            r->ec = e;
        });
        return true;
    }

    // Moves an outgoing connection on; false when it has failed.
    bool dial(int id, Connection& c, std::vector<SocketEvent>& events) {
        Dialing& d = *c.dialing;
        if (std::chrono::steady_clock::now() >= d.deadline) return false;
        if (d.held) return dialNext(c);
        if (!d.result->done) return true;
        if (d.resolver) {
            if (d.result->ec || d.result->found.empty()) return false;
            d.endpoints = std::move(d.result->found);
            d.resolver.reset();
            return dialNext(c);
        }
        if (d.result->ec) return dialNext(c);
        prepare(c.socket);
        c.dialing.reset();
        event(events, SocketEventKind::Connect, id, id);
        return flush(c.socket, c.out);
    }

    // Reads and writes one connection within its share of the poll's budget, lowered by
    // what was used; false when the connection has gone or must be dropped.
    bool service(int id, Connection& c, size_t& messageBudget, size_t& byteBudget, int64_t now,
                 std::vector<SocketEvent>& events) {
        if (c.broken || !flush(c.socket, c.out)) return false;
        auto deliver = [&] {
            for (auto& m : messages) {
                SocketEvent e;
                e.kind = SocketEventKind::Data;
                e.socket = e.peer = id;
                e.bytes = std::move(m);
                events.push_back(std::move(e));
            }
            messages.clear();
        };
        messages.clear();
        if (c.inbox.holding()) {
            bool ok = c.inbox.take(nullptr, 0, now, messageBudget, messages);
            deliver();
            if (!ok) return false;
        }
        while (messageBudget > 0 && byteBudget > 0 && !c.inbox.holding()) {
            asio::error_code ec;
            size_t want = std::min(stage.size(), byteBudget);
            size_t n = c.socket.read_some(asio::buffer(stage.data(), want), ec);
            if (ec == asio::error::would_block || ec == asio::error::try_again) break;
            if (ec || n == 0) return false;
            byteBudget -= std::min(byteBudget, n);
            bool ok = c.inbox.take(stage.data(), n, now, messageBudget, messages);
            deliver();
            if (!ok) return false;
        }
        return !c.inbox.overdue(now);
    }

    // Takes one new connection's allowance from the address: false when it has none left.
    static bool allowance(Listener& l, const std::string& address, int64_t now) {
        const SocketLimits& lim = l.limits;
        if (lim.acceptBurstPerAddress <= 0 || lim.acceptRefillMs <= 0) return true;
        const double burst = lim.acceptBurstPerAddress;
        auto refill = [&](Listener::Allowance& a) {
            if (now > a.atMs)
                a.left = std::min(burst, a.left + double(now - a.atMs) / lim.acceptRefillMs);
            a.atMs = std::max(a.atMs, now);
        };
        auto it = l.allowances.find(address);
        if (it == l.allowances.end()) {
            // Addresses whose allowance is whole again are forgotten, so that a flood from
            // many addresses cannot grow the table without end; while it is full, newcomers
            // wait.
            if (l.allowances.size() >= kAllowanceAddresses) {
                for (auto a = l.allowances.begin(); a != l.allowances.end();) {
                    refill(a->second);
                    a = a->second.left >= burst ? l.allowances.erase(a) : std::next(a);
                }
                if (l.allowances.size() >= kAllowanceAddresses) return false;
            }
            it = l.allowances.emplace(address, Listener::Allowance{burst, now}).first;
        }
        refill(it->second);
        if (it->second.left < 1) return false;
        it->second.left -= 1;
        return true;
    }

    void acceptFrom(int id, Listener& l, int64_t now, std::vector<SocketEvent>& events) {
        for (int i = 0; i < kAcceptsPerPoll; ++i) {
            tcp::socket s(io);
            asio::error_code ec;
            l.acceptor.accept(s, ec);
            if (ec) break;
            tcp::endpoint remote = s.remote_endpoint(ec);
            std::string address = ec ? std::string() : remote.address().to_string();
            if (ec || liveFrom(id) >= l.maxClients ||
                (l.limits.unadmittedPerAddress > 0 &&
                 unadmittedFrom(id, address) >= l.limits.unadmittedPerAddress) ||
                !allowance(l, address, now)) {
                hangUp(s);
                continue;
            }
            prepare(s);
            int cid = nextId++;
            auto c = std::make_unique<Connection>(std::move(s), l.limits);
            c->listener = id;
            c->address = std::move(address);
            connections.emplace(cid, std::move(c));
            event(events, SocketEventKind::Connect, id, cid);
        }
    }

    void serviceAll(int64_t now, std::vector<SocketEvent>& events) {
        order.clear();
        for (auto it = connections.lower_bound(rotor); it != connections.end(); ++it) {
            if (!it->second->dialing) order.push_back(it->first);
        }
        for (auto it = connections.begin(); it != connections.lower_bound(rotor); ++it) {
            if (!it->second->dialing) order.push_back(it->first);
        }
        rotor = order.empty() ? 0 : order.front() + 1;
        size_t messageTotal = kPollMessages, byteTotal = kPollBytes;
        for (size_t i = 0; i < order.size(); ++i) {
            auto it = connections.find(order[i]);
            Connection& c = *it->second;
            // An even share of what is left, so a flood on some connections leaves room
            // for the rest; a share one connection does not use passes to the next.
            size_t left = order.size() - i;
            size_t messageShare =
                std::min(c.inbox.limits().messagesPerPoll, (messageTotal + left - 1) / left);
            size_t byteShare =
                std::min(c.inbox.limits().bytesPerPoll, (byteTotal + left - 1) / left);
            size_t messagesGiven = messageShare, bytesGiven = byteShare;
            bool alive = service(it->first, c, messageShare, byteShare, now, events);
            messageTotal -= std::min(messageTotal, messagesGiven - messageShare);
            byteTotal -= std::min(byteTotal, bytesGiven - byteShare);
            if (alive) continue;
            hangUp(c.socket);
            event(events, SocketEventKind::Disconnect, it->first, it->first);
            connections.erase(it);
        }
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

int64_t AsioSockets::nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int AsioSockets::listen(int port, int maxClients, const SocketLimits& limits) {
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
    // Set on the listener, so that accepted connections start with it.
    if (!ec && limits.receiveBuffer > 0) {
        l->acceptor.set_option(asio::socket_base::receive_buffer_size(int(limits.receiveBuffer)),
                               ec);
    }
    if (!ec) l->acceptor.bind(ep, ec);
    if (!ec) l->acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (!ec) l->acceptor.non_blocking(true, ec);
    tcp::endpoint local;
    if (!ec) local = l->acceptor.local_endpoint(ec);
    if (ec) return -1;
    l->requested = port;
    l->actual = local.port();
    l->maxClients = std::max(0, maxClients);
    l->limits = limits;
    int id = impl_->nextId++;
    listening(l->requested, l->actual);
    impl_->listeners.emplace(id, std::move(l));
    return id;
}

int AsioSockets::connect(const std::string& host, int port, int timeoutMs,
                         const SocketLimits& limits) {
    std::string target = host;
    if (impl_->loopbackOnly) {
        if (host != "127.0.0.1" && host != "localhost") return kConnectRefused;
        target = "127.0.0.1";
    }
    int realPort = connectPortFor(port);
    if (realPort <= 0 || realPort > 65535) return kConnectRefused;
    auto c = std::make_unique<Impl::Connection>(tcp::socket(impl_->io), limits);
    asio::error_code ec;
    asio::ip::address numeric = asio::ip::make_address(target, ec);
    const bool named = bool(ec);
    // The socket is made first, so running out of sockets is told apart from an address
    // nobody answers on; each dial reopens it for its endpoint's protocol.
    c->socket.open(!named && numeric.is_v6() ? tcp::v6() : tcp::v4(), ec);
    if (ec) return kSocketNotCreated;
    c->dialing = std::make_unique<Dialing>();
    Dialing& d = *c->dialing;
    d.deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(1, timeoutMs));
    if (!named) {
        d.endpoints.emplace_back(numeric, uint16_t(realPort));
        if (!impl_->dialNext(*c)) return kConnectRefused;
    } else {
        // A name is looked up in the background; the poll picks up the answer.
        d.resolver = std::make_unique<tcp::resolver>(impl_->io);
        d.resolver->async_resolve(
            target, std::to_string(realPort),
            [r = d.result](const asio::error_code& e, const tcp::resolver::results_type& found) {
                r->done = true;
                r->ec = e;
                for (const auto& entry : found) r->found.push_back(entry.endpoint());
            });
    }
    int id = impl_->nextId++;
    impl_->connections.emplace(id, std::move(c));
    return id;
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
    // A connection still under way sends once it is connected.
    if (!c.dialing && !flush(c.socket, c.out)) {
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
    if (c.broken || c.dialing) {
        hangUp(c.socket);
    } else {
        asio::error_code ec;
        const tcp::endpoint peer = c.socket.remote_endpoint(ec);
        auto d = std::make_unique<Impl::Draining>(std::move(c.socket));
        d->peer = peer;
        d->out = std::move(c.out);
        d->until = std::chrono::steady_clock::now() + kDrainTime;
        if (impl_->drain(*d)) {
            impl_->draining.push_back(std::move(d));
        } else {
            hangUp(d->socket);
        }
    }
    impl_->connections.erase(it);
    Impl::event(impl_->pending, SocketEventKind::Disconnect, socket, socket);
}

std::vector<SocketEvent> AsioSockets::poll() {
    std::vector<SocketEvent> events = std::move(impl_->pending);
    impl_->pending.clear();

    // Completions of resolves and connects under way.
    impl_->io.restart();
    impl_->io.poll();
    for (auto it = impl_->connections.begin(); it != impl_->connections.end();) {
        Impl::Connection& c = *it->second;
        if (!c.dialing || impl_->dial(it->first, c, events)) {
            ++it;
            continue;
        }
        hangUp(c.socket);
        Impl::event(events, SocketEventKind::Disconnect, it->first, it->first);
        it = impl_->connections.erase(it);
    }

    const int64_t nowMsValue = nowMs();
    for (auto& [id, l] : impl_->listeners) impl_->acceptFrom(id, *l, nowMsValue, events);
    impl_->serviceAll(nowMsValue, events);

    SteadyTime now = std::chrono::steady_clock::now();
    auto& d = impl_->draining;
    for (size_t i = d.size(); i-- > 0;) {
        if (now < d[i]->until && impl_->drain(*d[i])) continue;
        hangUp(d[i]->socket);
        d.erase(d.begin() + std::ptrdiff_t(i));
    }
    return events;
}

void AsioSockets::admit(int socket) {
    auto it = impl_->connections.find(socket);
    if (it != impl_->connections.end()) it->second->admitted = true;
}

size_t AsioSockets::pendingOutBytes() const {
    size_t n = 0;
    for (const auto& [id, c] : impl_->connections) n += c->out.bytes.size();
    for (const auto& d : impl_->draining) n += d->out.bytes.size();
    return n;
}

int AsioSockets::localPort(int socket) const {
    asio::error_code ec;
    if (auto l = impl_->listeners.find(socket); l != impl_->listeners.end()) {
        return l->second->actual;
    }
    auto c = impl_->connections.find(socket);
    if (c == impl_->connections.end() || c->second->dialing) return -1;
    tcp::endpoint ep = c->second->socket.local_endpoint(ec);
    return ec ? -1 : ep.port();
}

size_t AsioSockets::openConnections() const {
    return impl_->connections.size();
}
