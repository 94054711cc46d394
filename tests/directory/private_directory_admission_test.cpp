// Private-directory admission between a host Game and client Games (each with its own device
// key), their messages carried by hand through both dispatchers: admission, refusals at the
// deadline, of a bare-nonce signature and of a second proof; then the seat account a guest id
// acts for, and the lobby hooks on bound seats.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../host/network_host.h"
#include "client/private_directory_client.h"
#include "directory/lobby_store.h"
#include "directory/lobby_table.h"
#include "directory/private_directory_admission.h"
#include "net/network_transport.h"
#include "net/private_seat_wire.h"
#include "platform/ini.h"
#include "storage/private_seat_files.h"
#include "storage/private_seat_keys.h"

namespace {

// A host turned into a private directory by hand. Passing the data root of an earlier one gives a
// second host over the same files, which stands for a restart.
struct Directory {
    NetworkHost h{false};
    explicit Directory(const std::string& dataRoot = "") {
        // Must be set before the application is created, so that start-up already sees this data
        // root.
        if (!dataRoot.empty()) h.ng->platform.env_.set("QUORVANE_DATA_ROOT", dataRoot);
        scr_ApplicationCreate(h.g);
        h.hostNewLobby();
        h.s.DirectoryHostActive = true;
        h.s.PrivateDirectoryHostActive = true;
        // The directory keeps its files in a folder of its own below the old save root. It is
        // created here because the tests write binding, code and notice files straight into it.
        h.s.SaveRoot = pathJoin(h.s.LegacySaveRoot, "Private Directory Games");
        EXPECT_TRUE(h.g.platform.files().makeDirs(h.s.SaveRoot));
    }
    std::string dataRoot() { return h.g.platform.dataRoot(); }
    // The last message of a type sent to the socket.
    std::vector<uint8_t> last(int socket, uint32_t type) {
        // Searches backwards for the newest match. An empty result means that no such message was
        // sent, which the tests use as "no answer".
        for (auto it = h.net.sent.rbegin(); it != h.net.sent.rend(); ++it) {
            if (it->socket == socket && it->type() == type) return it->bytes;
        }
        return {};
    }
    int slot(int socket) { return h.slotOf(socket); }
};

// A client game with a device key of its own, already connected to the host. Nothing travels
// between the two by itself: each test hands the messages over.
struct Device {
    NetworkHost c;
    Device() { c.clientConnected(); }
    std::vector<uint8_t> lastSent(uint32_t type) {
        for (auto it = c.net.sent.rbegin(); it != c.net.sent.rend(); ++it) {
            if (it->type() == type) return it->bytes;
        }
        return {};
    }
    // Takes the host's challenge and answers it; the proof it sent.
    std::vector<uint8_t> answer(const std::vector<uint8_t>& challenge) {
        c.data(NetworkHost::kHostSocket, challenge);
        // Returns the newest proof ever sent, so after a second challenge it may be the earlier
        // one again. Counting messages is the way to tell whether a new proof went out.
        return lastSent(kMessageDirectoryProof);
    }
    std::string key() { return scr_PrivateSeatPublicKey(c.g); }
};

// Builds a well-formed proof from any key and signature, in the order the message holds them. A
// refusal then comes from the contents, not from the layout.
std::vector<uint8_t> proofOf(Game& g, const std::string& key, const std::string& signature) {
    ByteBuffer b = scr_NetworkPacket(g, kMessageDirectoryProof);
    scr_PrivateSeatWriteText(b, key);
    scr_PrivateSeatWriteText(b, signature);
    return b.bytes();
}

uint32_t verdict(const std::vector<uint8_t>& m) {
    // A missing answer or one of the wrong size gives 99, which matches neither an acceptance (1)
    // nor a refusal (0).
    return m.size() == kDirectoryAcceptedSize ? readU32LE(m.data() + 12) : 99;
}

TEST(PrivateDirectoryAdmission, ADeviceIsAdmittedUnderItsGuestIdOnEveryConnection) {
    Directory d;
    Device phone;
    d.h.accept(7);
    const int p = d.slot(7);
    ASSERT_GE(p, 0);
    // State 5 is a peer that has been challenged and still owes its proof; 4 is an admitted one.
    EXPECT_EQ(d.h.s.PeerAuthStateAR[size_t(p)], 5);
    EXPECT_EQ(d.h.s.PeerAuthDeadlineMSAR[size_t(p)], d.h.clock.runMs() + 15000);
    const std::vector<uint8_t> challenge = d.last(7, kMessageDirectoryChallenge);
    ASSERT_EQ(challenge.size(), kDirectoryChallengeSize);

    const std::vector<uint8_t> proof = phone.answer(challenge);
    ASSERT_EQ(proof.size(), kDirectoryProofSize);
    // The client's side of the exchange: 2 once its proof is sent, 3 after an acceptance and -2
    // after a refusal.
    EXPECT_EQ(phone.c.s.ClientAuthState, 2);
    EXPECT_TRUE(phone.c.s.DirectoryClientActive);
    EXPECT_EQ(phone.c.s.DirectoryClientPurpose, 2);
    d.h.data(7, proof);
    EXPECT_EQ(verdict(d.last(7, kMessageDirectoryAccepted)), 1u);
    EXPECT_EQ(d.h.s.PeerAuthStateAR[size_t(p)], 4);
    // Ids are handed out in the order in which keys are first admitted, so the first device
    // becomes guest 1.
    EXPECT_EQ(d.h.s.PeerAuthAccountIDAR[size_t(p)], 1);
    EXPECT_EQ(d.h.s.PrivateDirectoryOriginalGuestAR[size_t(p)], 1);
    // Admission clears the deadline, so the 15 seconds no longer run against this peer.
    EXPECT_EQ(d.h.s.PeerAuthDeadlineMSAR[size_t(p)], 0);
    // A second proof for the judged challenge is ignored.
    const size_t sent = d.h.net.sent.size();
    d.h.data(7, proof);
    // An unchanged send count shows that the replayed proof got no second verdict.
    EXPECT_EQ(d.h.net.sent.size(), sent);

    phone.c.data(NetworkHost::kHostSocket, d.last(7, kMessageDirectoryAccepted));
    EXPECT_EQ(phone.c.s.ClientAuthState, 3);
    EXPECT_EQ(phone.c.s.PrivateDirectoryClientKey, phone.key());

    // Another device gets the next id; the first keeps its own after a restart.
    Device tablet;
    d.h.accept(8);
    d.h.data(8, tablet.answer(d.last(8, kMessageDirectoryChallenge)));
    EXPECT_EQ(d.h.s.PeerAuthAccountIDAR[size_t(d.slot(8))], 2);
    Directory restarted(d.dataRoot());
    Device again;  // a fresh client Game of the same device: the phone's key file
    // The key file has to be in place before the challenge is answered, so that the new client
    // signs with the phone's key. The restarted host then finds that key among its stored ones and
    // gives it id 1 again.
    again.c.ng->platform.files_.writeAll(
        again.c.g.platform.settingsPath(DesktopDeviceKeys::kKeyFileName),
        *phone.c.g.platform.files().readAll(
            phone.c.g.platform.settingsPath(DesktopDeviceKeys::kKeyFileName)));
    restarted.h.accept(9);
    restarted.h.data(9, again.answer(restarted.last(9, kMessageDirectoryChallenge)));
    EXPECT_EQ(restarted.h.s.PeerAuthAccountIDAR[size_t(restarted.slot(9))], 1);
}

TEST(PrivateDirectoryAdmission, RefusedProofsCloseTheConnection) {
    Directory d;
    Device phone;
    const std::string key = phone.key();
    struct Case {
        const char* what;
        int64_t at;  // ms after the challenge
        std::function<std::vector<uint8_t>(const std::vector<uint8_t>&)> proof;
    } cases[] = {
        {"exactly at the deadline", 15000,
         [&](const std::vector<uint8_t>& c) { return phone.answer(c); }},
        {"a signature over the bare nonce", 10,
         [&](const std::vector<uint8_t>& c) {
             // The nonce is everything after the 12 bytes of header. This signature is genuine,
             // but over the nonce alone, which is not the text the host checks.
             const std::string nonce(c.begin() + 12, c.end());
             return proofOf(phone.c.g, key, scr_PrivateSeatSign(phone.c.g, nonce));
         }},
        {"an upper-case key", 10,
         [&](const std::vector<uint8_t>& c) {
             std::vector<uint8_t> p = phone.answer(c);
             // The 128 characters of key text fill bytes 12 to 139. The signature stays untouched,
             // so the refusal is due to the spelling of the key alone.
             for (size_t i = 12; i < 140; ++i) p[i] = uint8_t(std::toupper(p[i]));
             return p;
         }},
        {"another device's key", 10,
         [&](const std::vector<uint8_t>& c) {
             // The proof keeps the phone's signature under another device's key. Both keys have
             // the same length, so the copy replaces one exactly.
             std::vector<uint8_t> p = phone.answer(c);
             Device other;
             const std::string k = other.key();
             std::copy(k.begin(), k.end(), p.begin() + 12);
             return p;
         }},
    };
    int socket = 20;
    for (const Case& c : cases) {
        ++socket;
        // Without this reset the client would still be waiting for the previous verdict and would
        // not answer the new challenge.
        phone.c.s.ClientAuthState = 0;
        d.h.accept(socket);
        const int p = d.slot(socket);
        const std::vector<uint8_t> proof = c.proof(d.last(socket, kMessageDirectoryChallenge));
        // The proof is made first and delivered after the wait. In the first case the clock then
        // stands exactly on the deadline, which already counts as too late.
        d.h.clock.advanceMs(c.at);
        d.h.data(socket, proof);
        EXPECT_EQ(verdict(d.last(socket, kMessageDirectoryAccepted)), 0u) << c.what;
        EXPECT_TRUE(d.h.net.closed.count(socket)) << c.what;
        EXPECT_NE(d.h.s.PeerAuthStateAR[size_t(p)], 4) << c.what;
    }
    // The refused client says so and stays refused.
    phone.c.s.ClientAuthState = 2;
    // `socket` still names the last case's connection, so this hands over the refusal sent there.
    phone.c.data(NetworkHost::kHostSocket, d.last(socket, kMessageDirectoryAccepted));
    EXPECT_EQ(phone.c.s.ClientAuthState, -2);
    EXPECT_EQ(phone.c.g.ClientController.OrderStatus,
              "Private device verification failed or was declined.");
    // Asking for the key's principal registers it if it is new. Getting 1 shows that none of the
    // four refusals had used up an id.
    EXPECT_EQ(scr_PrivateDirectoryPrincipal(d.h.g, key), 1) << "no failed proof registered it";
}

TEST(PrivateDirectoryAdmission, TheClientAnswersOnlyWhenItExpectsAChallenge) {
    Directory d;
    d.h.accept(7);
    const std::vector<uint8_t> challenge = d.last(7, kMessageDirectoryChallenge);
    Device pairing;
    pairing.c.s.PrivatePairCode = "0123456789abcdef01234567";
    EXPECT_TRUE(pairing.answer(challenge).empty()) << "a pending pairing goes first";
    Device registered;
    registered.c.s.ClientRegistrationConfirmed = true;
    EXPECT_TRUE(registered.answer(challenge).empty());
    Device uploading;
    // An upload waiting for its reconnect does answer the challenge, but without turning the game
    // into a directory client.
    uploading.c.s.UploadAfterReconnect = true;
    EXPECT_FALSE(uploading.answer(challenge).empty());
    EXPECT_FALSE(uploading.c.s.DirectoryClientActive);
    // Before the verdict nothing else from the host is taken.
    Device waiting;
    ASSERT_FALSE(waiting.answer(challenge).empty());
    EXPECT_TRUE(waiting.c.s.PrivateDirectoryClient);
    (void)waiting.answer(challenge);
    // Counts the proofs because `answer` would hand back the first one again.
    EXPECT_EQ(waiting.c.sentTo(NetworkHost::kHostSocket, kMessageDirectoryProof), 1u)
        << "one proof per connection";
}

// Bindings of galaxy 7-9 on the private directory.
void bind(Directory& d, const nlohmann::json& bindings) {
    // A failed assertion here leaves just this helper, not the calling test. The bindings go to
    // the campaign's file, so the test creates the campaign folder first.
    ASSERT_TRUE(scr_PrivateDirectoryWriteBindings(
        d.h.g, scr_PrivateDirectoryDevicePath(d.h.g, 7, 9), bindings));
}

TEST(PrivateDirectorySeatAccount, GuestIdsActForTheirBoundSeats) {
    Directory d;
    Game& g = d.h.g;
    ASSERT_TRUE(g.platform.files().makeDirs(pathJoin(d.h.s.SaveRoot, "Campaign_7-9")));
    EXPECT_EQ(scr_PrivateDirectorySeatAccount(g, 7, 9, 5), 5) << "no binding file";
    // Seat 1 was taken by guest 1, then paired to 2; seat 3 was recovered by guest 4.
    bind(d, {{{"account", 1}, {"guests", {1, 2}}},
             {{"account", 3}, {"guests", {4}}},
             {{"account", 6}, {"guests", {2, 6}}}});
    struct Case {
        // The first binding that lists a guest wins: 2 stands under accounts 1 and 6 and acts for
        // 1. Id 3 gets 0 because its seat now belongs to guest 4, while 9 is in no binding and
        // acts for itself.
        int64_t id, account;
    } cases[] = {{1, 1}, {2, 1}, {4, 3}, {3, 0}, {6, 6}, {9, 9}};
    for (const Case& c : cases) {
        EXPECT_EQ(scr_PrivateDirectorySeatAccount(g, 7, 9, c.id), c.account) << "id " << c.id;
    }
    // The second element has no guest list. The search stops there with 0 instead of letting id 9
    // fall through to itself, but an id matched earlier is unaffected.
    bind(d, {{{"account", 1}, {"guests", {1}}}, {{"account", 3}}});
    EXPECT_EQ(scr_PrivateDirectorySeatAccount(g, 7, 9, 9), 0) << "a malformed element";
    EXPECT_EQ(scr_PrivateDirectorySeatAccount(g, 7, 9, 1), 1) << "found before it";
    // The last argument marks the pending file as retired. Id 9, which is bound nowhere, then gets
    // 0 instead of its own number.
    ASSERT_TRUE(scr_PrivateDirectoryWriteBindings(g, scr_PrivateDirectoryPendingDevicePath(g, 7, 9),
                                                  nlohmann::json::array(), true));
    EXPECT_EQ(scr_PrivateDirectorySeatAccount(g, 7, 9, 9), 0) << "a retired lobby";
    d.h.s.PrivateDirectoryHostActive = false;
    // Outside a private directory the binding files are not consulted, so even the retired lobby
    // lets the id act for itself.
    EXPECT_EQ(scr_PrivateDirectorySeatAccount(g, 7, 9, 9), 9);
}

TEST(PrivateDirectoryLobbyHooks, ReleaseArchiveAndForgetCodes) {
    Directory d;
    Game& g = d.h.g;
    obj_ServerController& s = d.h.s;
    const std::string lobbyFile = scr_PrivateDirectoryPendingDevicePath(g, 7, 9);
    ASSERT_TRUE(
        scr_PrivateDirectoryWriteBindings(g, lobbyFile, {{{"account", 1}, {"guests", {1, 2}}}}));
    const std::string codes = scr_PrivateSeatCodePath(g, 7, 9, true);
    // One minute from now, as the date counts in days and a day has 1440 minutes.
    const double expires = g.platform.clock().dateTimeNow() + 1.0 / 1440;
    PrivatePairGrant a{"0123456789abcdef01234567", 7, 9, 1, 0, false, expires};
    PrivatePairGrant b{"76543210fedcba9876543210", 7, 9, 4, 0, true, expires};
    ASSERT_TRUE(scr_PrivateSeatWriteCodes(g, codes, {a, b}));
    // The host is showing the code for account 1's seat, so releasing that seat has to clear the
    // display as well as the stored code.
    s.PrivatePairDisplay = a.code;
    s.PrivateDirectoryCodeSeat = PrivateDirectoryCodeSeatRef{true, 7, 9, 1, 0};
    s.PrivatePairSeat = 2;

    // The last argument tells a deliberate release (true) from a lost connection (false). A
    // refused release touches nothing, so both codes are still stored.
    EXPECT_FALSE(scr_PrivateDirectoryReleasePendingSeat(g, 7, 9, 1, false))
        << "a lost connection keeps a bound seat";
    EXPECT_EQ(scr_PrivateSeatReadCodes(g, codes, 7, 9, true).size(), 2u);
    EXPECT_TRUE(scr_PrivateDirectoryReleasePendingSeat(g, 7, 9, 1, true));
    EXPECT_EQ(scr_PrivateDirectorySeatBindings(g, 7, 9), nlohmann::json::array());
    // Only the code of account 1 goes; the one for account 4 in the same file survives.
    EXPECT_EQ(scr_PrivateSeatReadCodes(g, codes, 7, 9, true), std::vector<PrivatePairGrant>{b});
    EXPECT_EQ(s.PrivatePairDisplay, "");
    EXPECT_FALSE(s.PrivateDirectoryCodeSeat.has_value());
    EXPECT_EQ(s.PrivatePairSeat, -1);
    // No binding holds account 4, so even a lost connection frees the seat, and its code goes too.
    EXPECT_TRUE(scr_PrivateDirectoryReleasePendingSeat(g, 7, 9, 4, false)) << "unbound seat";
    EXPECT_TRUE(scr_PrivateSeatReadCodes(g, codes, 7, 9, true).empty());

    // Archiving moves the bindings into the campaign folder and removes the lobby file.
    ASSERT_TRUE(
        scr_PrivateDirectoryWriteBindings(g, lobbyFile, {{{"account", 3}, {"guests", {3}}}}));
    // The archive fails without a folder to move into, and the bindings stay in the lobby file for
    // the next attempt.
    EXPECT_FALSE(scr_PrivateDirectoryArchiveWithCampaign(g, 7, 9)) << "no campaign folder yet";
    ASSERT_TRUE(g.platform.files().makeDirs(pathJoin(s.SaveRoot, "Campaign_7-9")));
    EXPECT_TRUE(scr_PrivateDirectoryArchiveWithCampaign(g, 7, 9));
    EXPECT_FALSE(g.platform.files().entryExists(lobbyFile));
    EXPECT_EQ(scr_PrivateDirectorySeatAccount(g, 7, 9, 3), 3);
    EXPECT_TRUE(scr_PrivateDirectoryArchiveWithCampaign(g, 7, 9)) << "nothing left to move";
}

TEST(PrivateDirectoryLobbyHooks, NoticeFilesLoseOnlyTheGalaxysRows) {
    Directory d;
    Game& g = d.h.g;
    FileSystem& fs = g.platform.files();
    const std::string mixed = pathJoin(d.h.s.SaveRoot, "LobbyNotices_1.ini");
    const std::string other = pathJoin(d.h.s.SaveRoot, "LobbyNotices_2.ini");
    // Rows 0 and 2 belong to galaxy 7-9. The remaining row 1 has to move up to index 0, and the
    // keys of the old rows 1 and 2 must go, or they would sit beyond the new count.
    ASSERT_TRUE(fs.writeAll(mixed,
                            "[Notice]\nCount=3\nHigh0=7\nLow0=9\nCode0=1\n"
                            "High1=5\nLow1=5\nCode1=2\nHigh2=7\nLow2=9\nCode2=3\n"));
    // The count of 300 does not fit the single row, so any rewrite would probably change it. Equal
    // text at the end shows that a file without rows of this galaxy is left alone.
    const std::string untouched = "[Notice]\nCount=300\nHigh0=5\nLow0=5\nCode0=2\n";
    ASSERT_TRUE(fs.writeAll(other, untouched));
    scr_PrivateDirectoryClearLobbyNotices(g, 7, 9);
    IniFile ini;
    ASSERT_TRUE(ini.open(fs, mixed));
    EXPECT_EQ(ini.readReal("Notice", "Count", -1), 1);
    EXPECT_EQ(ini.readString("Notice", "High0", ""), "5");
    EXPECT_EQ(ini.readString("Notice", "Code0", ""), "2");
    EXPECT_FALSE(ini.hasKey("Notice", "High1"));
    EXPECT_FALSE(ini.hasKey("Notice", "Code2"));
    EXPECT_EQ(*fs.readAll(other), untouched);
}

// Lobby slot 2 holds galaxy 7-9 with seats for accounts 5 and 8 (taken by peers 0 and 1), and
// 11 past the roster.
void seatLobby(obj_ServerController& s) {
    // Fills the table directly, without commands, so names, races and readiness keep their initial
    // values. Account 11 lies beyond the roster count of 2 and must not be found.
    s.ServerLobbyUsedAR[2] = true;
    s.ServerLobbyIDHighAR[2] = 7;
    s.ServerLobbyIDLowAR[2] = 9;
    s.ServerLobbyRosterCountAR[2] = 2;
    s.ServerLobbyAccountAR[2][0] = 5;
    s.ServerLobbyAccountAR[2][1] = 8;
    s.ServerLobbyAccountAR[2][2] = 11;
    for (int q = 0; q < 2; ++q) {
        // Seat and peer point at each other. Both directions have to agree, because releasing a
        // peer goes from the peer to its seat.
        s.ServerLobbyPeerAR[2][size_t(q)] = q;
        s.PeerLobbyAR[size_t(q)] = 2;
        s.PeerLobbySeatAR[size_t(q)] = q;
    }
}

TEST(PrivateDirectoryLobbyHooks, PendingSeatFindsTheAccountsSeatInAnOpenLobby) {
    Directory d;
    Game& g = d.h.g;
    seatLobby(d.h.s);
    using Seat = std::optional<PrivateDirectoryLobbySeat>;
    struct Case {
        uint32_t high, low;
        int64_t account;
        Seat seat;
    } cases[] = {
        {7, 9, 5, PrivateDirectoryLobbySeat{2, 0}},
        {7, 9, 8, PrivateDirectoryLobbySeat{2, 1}},
        {7, 9, 11, std::nullopt},  // past the roster count
        {7, 9, 0, std::nullopt},
        {7, 9, -5, std::nullopt},
        {7, 8, 5, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scr_PrivateDirectoryPendingSeat(g, c.high, c.low, c.account), c.seat)
            << c.high << "-" << c.low << " account " << c.account;
    }
    // Makes the galaxy start-up appear busy with lobby 2. Account 8, which had a seat in the cases
    // above, then gets none.
    GalaxyStartupState& st = g.global.GalaxyStartup;
    st.active = st.directory = true;
    st.lobby = 2;
    EXPECT_EQ(scr_PrivateDirectoryPendingSeat(g, 7, 9, 8), std::nullopt) << "being started";
}

TEST(PrivateDirectoryLobbyHooks, TheLobbyTableReachesTheHooksOfItsGalaxy) {
    Directory d;
    Game& g = d.h.g;
    seatLobby(d.h.s);
    const std::string lobbyFile = scr_PrivateDirectoryPendingDevicePath(g, 7, 9);
    ASSERT_TRUE(
        scr_PrivateDirectoryWriteBindings(g, lobbyFile, {{{"account", 5}, {"guests", {5, 6}}}}));
    obj_ServerController& s = d.h.s;
    EXPECT_EQ(lobbySeatAccount(g, 7, 9, 6), 5) << "a paired device acts for the seat";
    // The peers of accounts 5 (bound) and 8 (unbound) both drop.
    EXPECT_EQ(scr_ServerLobbyReleasePeer(g, 0), 2);
    EXPECT_EQ(s.ServerLobbyRosterCountAR[2], 2) << "a bound seat outlives its connection";
    EXPECT_EQ(scr_ServerLobbyReleasePeer(g, 1), 2);
    EXPECT_EQ(s.ServerLobbyRosterCountAR[2], 1) << "an unbound seat goes";
    EXPECT_EQ(s.ServerLobbyAccountAR[2][0], 5);

    const std::string codes = scr_PrivateSeatCodePath(g, 7, 9, true);
    const double expires = g.platform.clock().dateTimeNow() + 1.0 / 1440;
    ASSERT_TRUE(scr_PrivateSeatWriteCodes(
        g, codes, {{"0123456789abcdef01234567", 7, 9, 5, 0, false, expires}}));
    // A lobby cleared before it started forgets its codes and retires its bindings.
    ASSERT_TRUE(scr_ServerLobbyClear(g, 2));
    EXPECT_TRUE(scr_PrivateSeatReadCodes(g, codes, 7, 9, true).empty());
    EXPECT_TRUE(scr_PrivateDirectoryRetired(g, 7, 9));
    // Guest 6 acted for account 5 before. With the bindings retired it gets 0, not its own id, so
    // it cannot return as a separate player.
    EXPECT_EQ(lobbySeatAccount(g, 7, 9, 6), 0);
}

// The lobby table runs the bound-seat steps only on a private directory: a plain server
// directory with the same files on disk treats every seat as its own account's.
TEST(PrivateDirectoryLobbyHooks, OnlyAPrivateDirectoryHonoursBoundSeats) {
    // Each run boils its outcome down to one number, so a single loop can compare both kinds of
    // directory. -1 marks a step that failed and matches no expected value.
    struct Case {
        const char* what;
        std::function<int64_t(Game&)> run;
        int64_t plain, privateDirectory;
    };
    const auto codesLeft = [](Game& g) {
        return int64_t(
            scr_PrivateSeatReadCodes(g, scr_PrivateSeatCodePath(g, 7, 9, true), 7, 9, true).size());
    };
    const Case cases[] = {
        {"seat account of the paired device", [](Game& g) { return lobbySeatAccount(g, 7, 9, 6); },
         6, 5},
        {"seats left once the bound seat's peer drops",
         [](Game& g) {
             (void)scr_ServerLobbyReleasePeer(g, 0);
             return int64_t(g.ServerController.ServerLobbyRosterCountAR[2]);
         },
         1, 2},
        {"codes left once the lobby is cleared",
         [&](Game& g) { return scr_ServerLobbyClear(g, 2) ? codesLeft(g) : -1; }, 1, 0},
        {"bindings retired once the lobby is cleared",
         [](Game& g) {
             return scr_ServerLobbyClear(g, 2) ? int64_t(scr_PrivateDirectoryRetired(g, 7, 9)) : -1;
         },
         0, 1},
        {"lobbies restored beside retired bindings",
         [](Game& g) {
             // Only a whole, published lobby survives a restart on a plain directory.
             obj_ServerController& s = g.ServerController;
             // These are fields that `seatLobby` leaves unset. Without them the lobby could be
             // dropped as incomplete, and the comparison would say nothing about the retired
             // bindings.
             s.ServerLobbyNameAR[2] = "Rim";
             s.ServerLobbyCreatorAccountAR[2] = 5;
             s.ServerLobbyPublishedAR[2] = true;
             s.ServerLobbyCreatedAtAR[2] = s.ServerLobbyExpiryAtAR[2] = 20000.25;
             for (int q = 0; q < 2; ++q) {
                 s.ServerLobbyNameSeatAR[2][size_t(q)] = q == 0 ? "Ann" : "Bob";
                 s.ServerLobbyRaceAR[2][size_t(q)] = lobbyRandomRace(g);
             }
             // The lobby is stored first and its bindings are retired afterwards, so the restore
             // finds a lobby on disk whose bindings are already retired.
             if (!scr_ServerLobbyStore(g) || !privateDirectoryRetirePendingBindings(g, 7, 9))
                 return int64_t(-1);
             scr_ServerLobbyInit(g);
             if (!scr_ServerLobbyRestore(g)) return int64_t(-1);
             // Counts the lobbies in use after the restore: the plain directory brings its one
             // back, the private directory drops it.
             return int64_t(
                 std::count(s.ServerLobbyUsedAR.begin(), s.ServerLobbyUsedAR.end(), true));
         },
         1, 0},
    };
    for (const Case& c : cases) {
        // Each run gets a fresh host, since the cases release peers and clear lobbies.
        for (const bool isPrivate : {false, true}) {
            Directory d;
            Game& g = d.h.g;
            obj_ServerController& s = d.h.s;
            s.PrivateDirectoryHostActive = isPrivate;
            seatLobby(s);
            // Bindings and codes are written on the plain directory too, so the flag is the only
            // difference between the two runs.
            ASSERT_TRUE(
                scr_PrivateDirectoryWriteBindings(g, scr_PrivateDirectoryPendingDevicePath(g, 7, 9),
                                                  {{{"account", 5}, {"guests", {5, 6}}}}));
            const double expires = g.platform.clock().dateTimeNow() + 1.0 / 1440;
            ASSERT_TRUE(scr_PrivateSeatWriteCodes(
                g, scr_PrivateSeatCodePath(g, 7, 9, true),
                {{"0123456789abcdef01234567", 7, 9, 5, 0, false, expires}}));
            EXPECT_EQ(c.run(g), isPrivate ? c.privateDirectory : c.plain)
                << c.what << (isPrivate ? " (private directory)" : " (plain directory)");
        }
    }
}

}  // namespace
