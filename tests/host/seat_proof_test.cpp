// The seat proof gate and device pairing of a plain host, between a hosting Game and device
// Games (each with its own key), their messages carried by hand through both dispatchers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/seat_proof_client.h"
#include "host/client_requests.h"
#include "host/device_pairing.h"
#include "host/host_messages.h"
#include "host/seat_proof_gate.h"
#include "net/private_seat_wire.h"
#include "net/profile_message.h"
#include "network_host.h"
#include "plain_host_game.h"
#include "platform/ini.h"
#include "storage/private_seat_files.h"
#include "storage/private_seat_keys.h"

namespace {

// The campaign identity shared by both ends: devices start with it, and the binding and code calls
// are given it, so a lookup finds what a test stored earlier.
constexpr uint32_t kHigh = 20000, kLow = 77;

// The profile a device of seat `seat` sends for the loaded campaign.
std::vector<uint8_t> seatProfile(int seat) {
    // The seat travels as 100 plus its number, so seat 1 is sent as 101, the same number `devices`
    // and `record` use for the seat's stored keys.
    return profileMessageBytes(2000004,
                               {1, 46000, 100 + uint32_t(seat), 2, kHigh, kLow, 1, false, ""});
}

// The client end of a connection, already connected and on the host's campaign. `seen` counts how
// many of its sent messages `Host::pump` has carried, and it outlives a reconnect so old messages
// are not replayed.
struct Device {
    NetworkHost c;
    size_t seen = 0;
    Device() {
        c.clientConnected();
        // Set by hand because `Host::profile` delivers the profile bytes itself. A client that has
        // not sent its profile leaves a seat challenge unanswered.
        c.s.ProfileSent = true;
        c.g.ClientController.CampaignIDHigh = kHigh;
        c.g.ClientController.CampaignIDLow = kLow;
    }
    std::string key() { return scr_PrivateSeatPublicKey(c.g); }
};

// A plain host in play with seats 0 to 2 (none connected) and devices reaching it.
struct Host {
    PlainHostGame h;
    std::string folder;
    Host() {
        // The listening socket; `connect` raises its events on this same number.
        h.s.ServerSocket = 100;
        // With the prompt drawn, an unknown first device waits for a decision. With it off, the
        // host would take that device at once.
        h.s.PrivateSeatPromptDrawn = true;
        folder = privateSeatCampaignFolder(h.g, kHigh, kLow);
        EXPECT_TRUE(h.g.platform.files().makeDirs(folder));
    }
    // A new connection is reported on the listening socket, with its own number in `peer`; later
    // traffic uses that number.
    void connect(int socket) {
        SocketEvent e;
        e.kind = SocketEventKind::Connect;
        e.socket = 100;
        e.peer = socket;
        scr_NetworkEvent(h.g, e);
    }
    void lose(int socket) {
        SocketEvent e;
        e.kind = SocketEventKind::Disconnect;
        e.socket = e.peer = socket;
        scr_NetworkEvent(h.g, e);
    }
    bool closed(int socket) const { return h.ng->platform.net.closed.count(socket) > 0; }
    // Carries every new message both ways until neither side has more to say.
    void pump(Device& d, int socket, size_t& hostSeen) {
        // Repeats until a whole pass carries nothing, since a delivery can cause a reply. For a
        // first device, pass one takes the challenge out and the proof back, pass two takes out
        // the waiting status, and pass three finds nothing and ends.
        for (bool moved = true; moved;) {
            moved = false;
            auto& out = h.ng->platform.net.sent;
            for (; hostSeen < out.size(); ++hostSeen) {
                // The cursor still moves past messages for other sockets, so they are lost to this
                // cursor. Use one cursor for one device at a time.
                if (out[hostSeen].socket != socket) continue;
                const std::vector<uint8_t> bytes = out[hostSeen].bytes;
                d.c.data(NetworkHost::kHostSocket, bytes);
                moved = true;
            }
            auto& back = d.c.net.sent;
            for (; d.seen < back.size(); ++d.seen) {
                // Once the host has closed the socket, what the device still says is dropped but
                // counted as seen, so it cannot turn up on a later connection.
                if (closed(socket)) continue;
                const std::vector<uint8_t> bytes = back[d.seen].bytes;
                h.receive(socket, bytes);
                moved = true;
            }
        }
    }
    // Connects the device on `socket` and sends the profile of seat `seat`.
    void profile(Device& d, int socket, int seat, size_t& hostSeen) {
        // The connection must exist before its profile arrives. The profile is handed straight to
        // the host and so does not appear among the device's own sent messages.
        connect(socket);
        h.receive(socket, seatProfile(seat));
        pump(d, socket, hostSeen);
    }
    uint32_t lastStatus(int socket) const {
        // The status follows the 12-byte header. 99 means that no status was sent, which keeps it
        // apart from 0, a refusal.
        const auto* m = h.lastTo(socket, kMessageSeatStatus);
        return m ? m->u32(12) : 99;
    }
    // Looks through what was sent to this socket number, including before a loss, so a test of a
    // reconnect needs a fresh number.
    bool registered(int socket) const { return h.lastTo(socket, kMessageRegistered) != nullptr; }
    std::vector<std::string> devices(int seat) {
        return scr_PrivateSeatReadDevices(h.g, folder, kHigh, kLow, 100 + uint32_t(seat), 7);
    }
    // Stores a key as the seat's first device without any approval, so the test starts with a seat
    // that already has an owner.
    void record(int seat, const std::string& key) {
        ASSERT_TRUE(scr_PrivateSeatWriteInitialBinding(h.g, folder, kHigh, kLow,
                                                       100 + uint32_t(seat), 7, key));
    }
    // Moves the run clock, which the challenge, approval and key delay windows are tested against.
    // The lifetime of a pairing code is tested with `advanceDays` instead.
    void advance(int64_t ms) { h.ng->platform.clock_.setRunMs(h.ng->platform.clock_.runMs() + ms); }
};

TEST(SeatProofGate, AFirstDeviceWaitsForTheHostsApprovalWhichWritesItsKey) {
    Host host;
    Device phone;
    size_t seen = 0;
    host.profile(phone, 11, 1, seen);
    // Status 1 tells the device to wait for the host's decision. The device then keeps its own
    // time limit, 65000 ms from now on its own clock.
    EXPECT_EQ(host.lastStatus(11), 1u);
    EXPECT_EQ(phone.c.s.PrivateSeatApprovalUntil, phone.c.clock.runMs() + 65000);
    const PrivateSeatRequest* offered = scr_PrivateSeatApprovalRequest(host.h.g);
    ASSERT_NE(offered, nullptr);
    EXPECT_EQ(offered->label, "Seat2");
    EXPECT_EQ(offered->galaxy, "Rim");
    // Both ends take the code from the first 12 characters of the device's key, so the two screens
    // can be compared.
    EXPECT_EQ(offered->key.substr(0, 12), phone.c.s.PrivateSeatClientCode);

    // Further profiles and proofs of the waiting connection change nothing.
    const size_t challenges = host.h.ng->platform.net.sent.size();
    host.h.receive(11, seatProfile(1));
    // The last message the device sent is its proof, so this replays it. An unchanged count of
    // sent messages shows that neither repeat drew a new challenge or status.
    host.h.receive(11, phone.c.net.sent.back().bytes);
    EXPECT_EQ(host.h.ng->platform.net.sent.size(), challenges);
    // A decision has to name the connection on offer; one for another connection is turned down
    // and writes no key.
    EXPECT_FALSE(scr_PrivateSeatDecide(host.h.g, offered->challenge.connection + 1, true));
    EXPECT_TRUE(host.devices(1).empty());

    ASSERT_TRUE(scr_PrivateSeatDecide(host.h.g, offered->challenge.connection, true));
    EXPECT_TRUE(host.registered(11));
    EXPECT_EQ(host.devices(1), std::vector<std::string>{phone.key()});
    // The decided request has left the queue, so `offered` must not be read after the decision.
    EXPECT_EQ(scr_PrivateSeatApprovalRequest(host.h.g), nullptr);
}

TEST(SeatProofGate, DeclinedLateOrWrongProofsAreRefusedWithStatusZero) {
    struct Case {
        const char* name;
        int action;  // 0 decline, 1 approval lapses, 2 proof lapses, 3 another device's seat
    };
    for (const Case& k : {Case{"declined", 0}, Case{"approval lapsed", 1},
                          Case{"challenge lapsed", 2}, Case{"not a device of the seat", 3}}) {
        SCOPED_TRACE(k.name);
        Host host;
        Device phone, other;
        size_t seen = 0;
        // Another key already owns the seat, so the phone is refused outright and no approval is
        // asked for.
        if (k.action == 3) host.record(1, other.key());
        if (k.action == 2) {
            // The challenge is deliberately not pumped to the phone, so no proof comes back and
            // the challenge window can run out.
            host.connect(11);
            host.h.receive(11, seatProfile(1));
            // Advancing by exactly the window is enough: a challenge has lapsed at the limit
            // itself, not one millisecond later. The approval window below is tested at the same
            // edge.
            host.advance(kSeatChallengeWindowMS);
            scr_PrivateSeatStep(host.h.g);
        } else {
            host.profile(phone, 11, 1, seen);
        }
        if (k.action == 0) {
            ASSERT_NE(scr_PrivateSeatApprovalRequest(host.h.g), nullptr);
            EXPECT_TRUE(scr_PrivateSeatDecide(
                host.h.g, scr_PrivateSeatApprovalRequest(host.h.g)->challenge.connection, false));
        } else if (k.action == 1) {
            host.advance(kSeatApprovalWindowMS);
            scr_PrivateSeatStep(host.h.g);
        }
        // The four ways end alike for the device: status 0, a closed socket, no registration and
        // no request left behind.
        EXPECT_EQ(host.lastStatus(11), 0u);
        EXPECT_TRUE(host.closed(11));
        EXPECT_FALSE(host.registered(11));
        EXPECT_TRUE(host.h.s.PrivateSeatRequests.empty());
    }
}

TEST(SeatProofGate, AKnownDeviceTakesItsSeatAndABareNonceSignatureDoesNot) {
    Host host;
    Device phone;
    host.record(1, phone.key());
    size_t seen = 0;
    host.profile(phone, 11, 1, seen);
    EXPECT_TRUE(host.registered(11));
    EXPECT_EQ(host.lastStatus(11), 99u) << "no status: the seat is taken at once";

    // The same device answering with a signature of the bare nonce is refused.
    Host second;
    second.record(1, phone.key());
    second.connect(12);
    second.h.receive(12, seatProfile(1));
    const auto* challenge = second.h.lastTo(12, kMessageSeatChallenge);
    ASSERT_NE(challenge, nullptr);
    // Drops the 12-byte header, leaving the nonce alone as the text to sign.
    const std::string nonce(challenge->bytes.begin() + 12, challenge->bytes.end());
    ByteBuffer proof = scr_NetworkPacket(phone.c.g, kMessageSeatProof);
    scr_PrivateSeatWriteText(proof, phone.key());
    // The key is the seat's own and the signature is a real one made with it. Only the signed text
    // is wrong, so the refusal below can come from nothing else.
    scr_PrivateSeatWriteText(proof, scr_PrivateSeatSign(phone.c.g, nonce));
    second.h.receive(12, proof.bytes());
    EXPECT_EQ(second.lastStatus(12), 0u);
    EXPECT_FALSE(second.registered(12));
}

// A dedicated host, and a desktop host whose screen does not draw the prompt: nobody can
// approve, so the first proving device is trusted.
TEST(SeatProofGate, AHostThatCannotAskTrustsTheFirstProvingDeviceAndRefusesOthers) {
    for (const bool dedicated : {true, false}) {
        SCOPED_TRACE(dedicated ? "dedicated" : "prompt not drawn");
        Host host;
        host.h.s.DedicatedRenderDisabled = dedicated;
        // The prompt is off in both rounds, so the second one shows that an undrawn prompt alone
        // is enough, without the dedicated setting.
        host.h.s.PrivateSeatPromptDrawn = false;
        Device first, second;
        size_t seen = 0;
        host.profile(first, 11, 1, seen);
        EXPECT_TRUE(host.registered(11));
        EXPECT_EQ(host.devices(1), std::vector<std::string>{first.key()});

        // The first device leaves before the second arrives, so the refusal is due to the stored
        // key and not to an occupied seat.
        host.lose(11);
        host.profile(second, 12, 1, seen);
        EXPECT_EQ(host.lastStatus(12), 0u);
        EXPECT_FALSE(host.registered(12));
        EXPECT_EQ(host.devices(1), std::vector<std::string>{first.key()});
    }
}

TEST(SeatProofGate, TheApproveKeyCountsOnlyAsAFreshPressAfterHalfASecond) {
    Host host;
    Device phone;
    size_t seen = 0;
    host.profile(phone, 11, 1, seen);
    Game& g = host.h.g;
    // Held down from before the prompt: never approves while it stays down.
    EXPECT_FALSE(scr_PrivateSeatApprovalKey(g, true));
    // The delay has now passed with the key still down. Time alone does not turn a held key into a
    // press; the release below is needed first.
    host.advance(kSeatApprovalKeyDelayMS + 100);
    EXPECT_FALSE(scr_PrivateSeatApprovalKey(g, true));
    EXPECT_FALSE(host.registered(11));
    // Released, then pressed again once the prompt has been on show long enough.
    EXPECT_FALSE(scr_PrivateSeatApprovalKey(g, false));
    EXPECT_TRUE(scr_PrivateSeatApprovalKey(g, true));
    EXPECT_TRUE(host.registered(11));

    // A fresh press too soon after a new prompt does nothing.
    Host early;
    Device tablet;
    size_t seen2 = 0;
    early.profile(tablet, 11, 1, seen2);
    // The release is reported first, so the press that follows is a fresh one and only the missing
    // millisecond can stop it.
    EXPECT_FALSE(scr_PrivateSeatApprovalKey(early.h.g, false));
    early.advance(kSeatApprovalKeyDelayMS - 1);
    EXPECT_FALSE(scr_PrivateSeatApprovalKey(early.h.g, true));
    EXPECT_FALSE(early.registered(11));
}

TEST(SeatProofClient, AnswersOneChallengePerConnectionOnlyAfterItsProfile) {
    Device phone;
    ByteBuffer challenge = scr_NetworkPacket(phone.c.g, kMessageSeatChallenge);
    scr_PrivateSeatWriteText(challenge, std::string(64, 'c'));
    phone.c.s.ProfileSent = false;
    phone.c.data(NetworkHost::kHostSocket, challenge.bytes());
    EXPECT_EQ(phone.c.sentTo(NetworkHost::kHostSocket, kMessageSeatProof), 0u);
    phone.c.s.ProfileSent = true;
    phone.c.data(NetworkHost::kHostSocket, challenge.bytes());
    // The same challenge again on the same connection: the count below stays at one proof.
    phone.c.data(NetworkHost::kHostSocket, challenge.bytes());
    EXPECT_EQ(phone.c.sentTo(NetworkHost::kHostSocket, kMessageSeatProof), 1u);
    // Another build's challenge is never answered.
    Device other;
    std::vector<uint8_t> foreign;
    // Written by hand because `scr_NetworkPacket` would put this client's own build into the
    // header.
    packetHeaderWrite(foreign, 2000003, kMessageSeatChallenge);
    foreign.insert(foreign.end(), 64, 'c');
    other.c.data(NetworkHost::kHostSocket, foreign);
    EXPECT_EQ(other.c.sentTo(NetworkHost::kHostSocket, kMessageSeatProof), 0u);
}

// ---- pairing ----

struct Pairing : Host {
    Device first;
    Pairing() {
        record(1, first.key());
        // The panel has to be open with a seat chosen before `issue`, which makes a code for the
        // selected seat.
        h.s.PrivatePairPanel = true;
        h.s.PrivatePairSeat = 1;
    }
    std::string issue(bool recovery = false) {
        EXPECT_TRUE(scr_PrivatePairIssueSelected(h.g, recovery));
        return h.s.PrivatePairDisplay;
    }
    // A new device redeems `code` on `socket`; the status it got (99: none).
    uint32_t redeem(Device& d, int socket, const std::string& code) {
        // The code is in place before the profile is submitted, which leads the host to answer
        // with a pair challenge. Clearing `ProfileSent` lets the device submit on this connection.
        d.c.s.PrivatePairCode = code;
        d.c.s.ProfileSent = false;
        connect(socket);
        // Starts at the end of what the host has sent, so messages from earlier connections are
        // not delivered to this device.
        size_t seen = h.ng->platform.net.sent.size();
        (void)scr_NetworkSubmitProfile(d.c.g, "");
        pump(d, socket, seen);
        return lastStatus(socket);
    }
};

TEST(DevicePairing, ACodePairsANewDeviceOnceAndItRejoinsByItsRoute) {
    Pairing p;
    const std::string code = p.issue();
    ASSERT_TRUE(scr_PrivateSeatHex(code, kPairCodeDigits));
    Device tablet;
    EXPECT_EQ(p.redeem(tablet, 21, code), 99u);
    EXPECT_TRUE(p.registered(21));
    // The new key is added after the first one; an ordinary code leaves the seat's earlier device
    // in place.
    EXPECT_EQ(p.devices(1), (std::vector<std::string>{p.first.key(), tablet.key()}));
    EXPECT_TRUE(tablet.c.s.PrivatePairCode.empty());
    EXPECT_TRUE(p.h.s.PrivatePairDisplay.empty()) << "a used code leaves the panel";

    // The saved route names the seat for this device.
    const std::optional<PrivateSeatRoute> route = scr_PrivatePairSavedRoute(tablet.c.g, 0, 0);
    ASSERT_TRUE(route);
    EXPECT_EQ(route->high, kHigh);
    // 101 is seat 1, so the device learnt its seat from the pairing and not from anything set
    // here.
    EXPECT_EQ(route->identity_low, 101u);

    // Used once: another device with the same code is refused.
    Device thief;
    EXPECT_EQ(p.redeem(thief, 22, code), 0u);
    EXPECT_TRUE(p.closed(22));

    // The paired device reconnects with its route's identity and proves its key.
    p.lose(21);
    // Clears what the first connection left in the client, so that it submits a profile and
    // answers a challenge again.
    tablet.c.net.closed.clear();
    tablet.c.clientConnected();
    tablet.c.s.ClientRegistrationConfirmed = false;
    tablet.c.s.PrivateSeatClientCode.clear();
    tablet.c.s.ProfileSent = false;
    p.connect(23);
    size_t seen = p.h.ng->platform.net.sent.size();
    // Without a campaign in the client's state, the profile has to take its identity from the
    // saved route.
    tablet.c.g.ClientController.CampaignIDHigh = 0;
    ASSERT_TRUE(scr_NetworkSubmitProfile(tablet.c.g, ""));
    tablet.c.s.ProfileSent = true;
    p.pump(tablet, 23, seen);
    EXPECT_TRUE(p.registered(23));
}

TEST(DevicePairing, ANewCodeReplacesTheSeatsOldOneAndAConnectedSeatAnswersTwo) {
    Pairing p;
    const std::string old = p.issue();
    const std::string fresh = p.issue();
    ASSERT_NE(old, fresh);
    Device a, b;
    EXPECT_EQ(p.redeem(a, 21, old), 0u);

    // The seat's first device is connected: status 2, and the code stays live.
    p.h.seatPeer(1, 30);
    // Status 2 means the seat is busy, unlike the 0 for a bad code. The code is not used up: it is
    // still stored, and it pairs another device once socket 30 is lost.
    EXPECT_EQ(p.redeem(b, 22, fresh), 2u);
    EXPECT_FALSE(scr_PrivateSeatReadCodes(p.h.g, scr_PrivateSeatCodePath(p.h.g, kHigh, kLow, false),
                                          kHigh, kLow, false)
                     .empty());
    p.lose(30);
    Device c;
    EXPECT_EQ(p.redeem(c, 23, fresh), 99u);
    EXPECT_TRUE(p.registered(23));
}

TEST(DevicePairing, ARecoveryCodeLeavesOnlyTheNewDeviceAndTheOldIsRefused) {
    Pairing p;
    const std::string code = p.issue(true);
    Device replacement;
    EXPECT_EQ(p.redeem(replacement, 21, code), 99u);
    EXPECT_EQ(p.devices(1), std::vector<std::string>{replacement.key()});
    // Frees the seat, so the old device is refused for its missing key and not because someone is
    // connected.
    p.lose(21);
    size_t seen = p.h.ng->platform.net.sent.size();
    p.profile(p.first, 24, 1, seen);
    EXPECT_EQ(p.lastStatus(24), 0u);
    EXPECT_FALSE(p.registered(24));
}

TEST(DevicePairing, AGalaxyHoldsAtMost32LiveCodes) {
    Pairing p;
    Game& g = p.h.g;
    const std::string path = scr_PrivateSeatCodePath(g, kHigh, kLow, false);
    std::vector<PrivatePairGrant> grants;
    const double now = g.platform.clock().dateTimeNow();
    // The 32 grants belong to different seats, 500 to 531, and run out one minute from now, so
    // they are live and fill the limit. The code texts repeat after 16, but it is the seats that
    // differ.
    for (int i = 0; i < 32; ++i) {
        grants.push_back({std::string(23, 'a') + "0123456789abcdef"[i % 16], kHigh, kLow, 500 + i,
                          9, false, now + 1.0 / 1440});
    }
    ASSERT_TRUE(scr_PrivateSeatWriteCodes(g, path, grants));
    // Seat 101 holds none of the 32, so a code for it would be the 33rd; the empty string is the
    // refusal.
    EXPECT_EQ(scr_PrivateSeatIssueCode(g, kHigh, kLow, 101, 7, false), "");
    // A seat that already holds one of the 32 replaces it.
    EXPECT_NE(scr_PrivateSeatIssueCode(g, kHigh, kLow, 500, 9, false), "");
}

TEST(DevicePairing, CodesLapseAfterFiveMinutes) {
    Pairing p;
    const std::string code = p.issue();
    // Dates count in days, so 5.0 / 1440 is exactly five minutes, and a code has already lapsed at
    // that moment.
    p.h.ng->platform.clock_.advanceDays(5.0 / 1440);
    Device late;
    EXPECT_EQ(p.redeem(late, 21, code), 0u);
    EXPECT_TRUE(p.devices(1) == std::vector<std::string>{p.first.key()});
}

TEST(DevicePairing, ARouteWithAnyNumberChangedFailsItsMac) {
    Device d;
    Game& g = d.c.g;
    // Puts the client in the middle of a pairing by hand: the code, nonce and public key are what
    // it needs to check the MAC of a route.
    d.c.s.PrivatePairCode = "0123456789abcdef01234567";
    d.c.s.PrivatePairNonce = std::string(64, 'b');
    d.c.s.PrivatePairPublic = d.key();
    const uint32_t numbers[5] = {kHigh, kLow, 1, 46000, 101};
    // Sends the numbers it is given but always computes the MAC over the true ones. With `i` at 4,
    // for example, the message says 102 under a MAC made for 101.
    const auto route = [&](const uint32_t* v) {
        ByteBuffer b = scr_NetworkPacket(g, kMessagePairRoute);
        for (int i = 0; i < 5; ++i) b.writeU32(v[i]);
        scr_PrivateSeatWriteText(
            b, scr_PrivatePairMac(g, d.c.s.PrivatePairCode,
                                  scr_PrivatePairRouteTranscript(d.c.s.PrivatePairNonce, d.key(),
                                                                 kHigh, kLow, 1, 46000, 101)));
        return b.bytes();
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        uint32_t changed[5];
        std::copy(numbers, numbers + 5, changed);
        changed[i] += 1;
        const std::vector<uint8_t> m = route(changed);
        EXPECT_FALSE(scr_PrivatePairAcceptRoute(g, m.data(), m.size()));
    }
    // The unchanged route comes last, on the same device: it shows that the setup was valid and
    // that the five refusals did not spoil the pairing in progress.
    const std::vector<uint8_t> good = route(numbers);
    EXPECT_TRUE(scr_PrivatePairAcceptRoute(g, good.data(), good.size()));
}

TEST(DevicePairing, GuessesAtCodesAreLimitedPerConnectionAndPerMinute) {
    Pairing p;
    (void)p.issue();
    const std::string wrong = "ffffffffffffffffffffffff";
    // One guess per connection: a second proof on the same connection finds no challenge.
    int answered = 0;
    // Forty connections in the same minute, more than the host will challenge. A guess ends in
    // status 0 either way, so `answered` counts the challenges to tell a wrong proof from a guess
    // cut off by the limit.
    for (int i = 0; i < 40; ++i) {
        Device guesser;
        const uint32_t status = p.redeem(guesser, 300 + i, wrong);
        EXPECT_EQ(status, 0u) << i;
        answered += p.h.lastTo(300 + i, kMessagePairChallenge) != nullptr;
    }
    EXPECT_EQ(answered, p.h.s.PrivatePairChallengesPerMinute);
    // A minute later the host answers again.
    p.advance(60000);
    Device later;
    p.redeem(later, 200, wrong);
    EXPECT_NE(p.h.lastTo(200, kMessagePairChallenge), nullptr);
}

}  // namespace
