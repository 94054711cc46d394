/*
 * Delivers raw host messages to a client and checks what each one does to the controllers' state.
 * A Client starts out connected on socket 50 with campaign 20000/77 at turn 4, and fromHost hands
 * it bytes as if they had arrived on that socket. The tests then read the status text, connection
 * fields, order flags and directory lists that the handlers changed. Within a test, messages build
 * on the state left by earlier ones, so their order matters.
 */
#include "client/client_messages.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "client/directory_client_state.h"
#include "host/plain_host_game.h"
#include "net/network_transport.h"

namespace {

// Serves both as the client's own socket and as the sender of every delivered message, so that the
// two agree.
constexpr int kHost = 50;

struct Client : PlainHostGame {
    // Sets the fields of an established connection directly, with no handshake. The campaign and
    // turn are what messages naming a campaign are compared with, so the tests use 20000/77 and
    // turn 4 for a match.
    Client() {
        s.NetworkMode = 2;
        s.ClientSocket = kHost;
        s.ClientConnectionReady = true;
        s.ClientAuthState = 3;
        c.CampaignIDHigh = 20000;
        c.CampaignIDLow = 77;
        c.TurnNumber = 4;
        c.SessionPhase = 1;
    }
    void fromHost(const std::vector<uint8_t>& bytes) { receive(kHost, bytes); }
};

// A resume list of `rows` well-formed rows named "Rim".
std::vector<uint8_t> resumeList(uint32_t rows) {
    // The count sits right after the 12-byte header, so the first row starts at offset 16.
    std::vector<uint8_t> m = message(33, {rows});
    for (uint32_t i = 0; i < rows; ++i) {
        // Type 0 is a throwaway: the message is built just to get eight encoded words, and its
        // 12-byte header is cut off below. The last word, 3, matches the three letters appended
        // after it.
        const std::vector<uint8_t> row = message(0, {20000, 10 + i, 3, 4, 2, 17, 0, 3});
        m.insert(m.end(), row.begin() + 12, row.end());
        m.insert(m.end(), {'R', 'i', 'm'});
    }
    return m;
}

}  // namespace

TEST(ClientMessages, TheNoticeQueueKeepsTheNewest32) {
    Client h;
    // The loop number is the low half of the lobby id. With 33 notices for 32 places, number 1
    // drops out, so the front is 2 and the back is 33.
    for (uint32_t i = 1; i <= 33; ++i) h.fromHost(message(30, {1, 20000, i}));
    ASSERT_EQ(h.s.DirectoryNoticeCount, kDirectoryNoticeKeep);
    EXPECT_EQ(h.s.DirectoryNoticeLowAR.front(), 2u);
    EXPECT_EQ(h.s.DirectoryNoticeLowAR.back(), 33u);
    // An unknown code or a zero lobby id is ignored.
    h.fromHost(message(30, {4, 20000, 40}));
    h.fromHost(message(30, {2, 0, 41}));
    EXPECT_EQ(h.s.DirectoryNoticeLowAR.back(), 33u);
    EXPECT_EQ(h.c.OrderStatus,
              "Lobby deadline reached. Your Galaxy needs attention within 48 hours.");
}

TEST(ClientMessages, AResumeListIsTakenWholeOrNotAtAll) {
    Client h;
    // Puts the client in the directory state in which the two-row list is accepted below.
    h.s.DirectoryClientActive = true;
    h.s.DirectoryClientPurpose = 2;
    h.fromHost(resumeList(2));
    ASSERT_EQ(h.s.DirectoryResumeCount, 2);
    EXPECT_TRUE(h.s.DirectoryResumeReady);
    EXPECT_EQ(h.s.DirectoryResumeNameAR[1], "Rim");
    // Row i carries the low id 10 + i, so index 1 must hold 11. This shows that the second row was
    // read from the right offset.
    EXPECT_EQ(h.s.DirectoryResumeLowAR[1], 11u);

    // The lists of three have a row count that differs from the stored 2, so even a partly applied
    // one would show. This one has a single byte left over after its last row.
    std::vector<uint8_t> longer = resumeList(3);
    longer.push_back(0);
    std::vector<uint8_t> badName = resumeList(3);
    // Replaces the final letter of the last name with 127, which is not a printable character. The
    // two rows before it are good and must still not be taken.
    badName.back() = 127;
    std::vector<uint8_t> zeroTurn = resumeList(1);
    // Offset 24 is 12 for the header, 4 for the count and 8 for the row's first two words. It is
    // the low byte of the third word, whose value 3 becomes 0.
    zeroTurn[24] = 0;
    for (const auto& bad : {longer, badName, zeroTurn}) {
        h.fromHost(bad);
        EXPECT_EQ(h.s.DirectoryResumeCount, 2);
        // The array size is checked beside the count, because rows appended before a failure would
        // lengthen the array without moving the count.
        EXPECT_EQ(h.s.DirectoryResumeHighAR.size(), 2u);
    }
    // Ignored while a resume open is pending.
    h.s.DirectoryResumePending = true;
    h.fromHost(resumeList(1));
    EXPECT_EQ(h.s.DirectoryResumeCount, 2);
}

TEST(ClientMessages, RouteStatusForAnotherCampaignChangesNothing) {
    Client h;
    h.s.UploadAfterReconnect = true;
    h.c.SubmissionPending = true;
    // Differs from the accepted message below in one word, the low campaign id 78 instead of 77,
    // so nothing else can explain why it is ignored.
    h.fromHost(message(8, {20000, 78, 4, 2}));
    EXPECT_TRUE(h.s.UploadAfterReconnect);
    EXPECT_TRUE(h.c.SubmissionPending);
    EXPECT_FALSE(h.c.SubmittedTurn);

    h.fromHost(message(8, {20000, 77, 4, 2}));
    EXPECT_FALSE(h.s.UploadAfterReconnect);
    EXPECT_FALSE(h.c.SubmissionPending);
    EXPECT_TRUE(h.c.SubmittedTurn);
    EXPECT_EQ(h.c.OrderStatus, "Orders already received. Between turns.");
}

TEST(ClientMessages, AnswersToSubmissionsAndRegistration) {
    Client h;
    struct Case {
        std::vector<uint8_t> m;
        bool submitted;
        const char* status;
    };
    const Case cases[] = {
        {message(4, {}), false, "Submission rejected. Check current turn and queue."},
        {message(9, {1}), true, "Orders received for this campaign. Between turns."},
        {message(9, {0}), false, "Host rejected the routed submission; draft retained."},
        {message(14, {1}), false, "Submission withdrawn. Orders are editable again."},
        {message(12, {1, 0}), false, "Cheat request rejected by host."},
        {message(12, {2, 1}), false, "Complete galaxy knowledge and GM intel enabled."},
    };
    // Both flags are reset for each case, so an acceptance in one row cannot carry over into the
    // next.
    for (const Case& c : cases) {
        h.c.SubmittedTurn = false;
        h.c.SubmissionPending = true;
        h.fromHost(c.m);
        EXPECT_EQ(h.c.SubmittedTurn, c.submitted) << c.status;
        EXPECT_EQ(h.c.OrderStatus, c.status);
    }
    // The same message type either leaves the registration unconfirmed or confirms it, depending
    // on its word: 226 does not, 3 does.
    h.fromHost(message(15, {226}));
    EXPECT_FALSE(h.s.ClientRegistrationConfirmed);
    h.fromHost(message(15, {3}));
    EXPECT_TRUE(h.s.ClientRegistrationConfirmed);

    // A refusal ends the connection and returns to the menus.
    h.fromHost(message(6, {2}));
    // This step comes last because it clears the socket and the network mode that the messages
    // above rely on.
    EXPECT_EQ(h.s.ClientSocket, -1);
    EXPECT_EQ(h.s.NetworkMode, 0);
    EXPECT_TRUE(h.s.JoinModeSelectOpen);
}

TEST(ClientMessages, AnotherBuildKeepsAHeldCampaignOffline) {
    Client h;
    // The word 3 would confirm a registration, but the third argument puts another build number in
    // the header, and that decides the outcome. Mode 4 follows instead of the 0 that a refusal
    // gives.
    h.fromHost(message(15, {3}, 1234));
    EXPECT_EQ(h.s.NetworkMode, 4);
    EXPECT_EQ(h.s.ClientSocket, -1);
    EXPECT_EQ(h.c.OrderStatus, "Received packet build 1234; this game is build 2000004.");
}

TEST(ClientMessages, NameRequiredReopensThePromptAndKeepsTheConnection) {
    // Only reasons 1 and 2 have their own words; any other reason asks as a new galaxy does.
    const std::pair<uint32_t, const char*> cases[] = {
        {1, "That name is in use. Enter a unique player name:"},
        {2, "Enter a distinct player name (3-24 characters; not NPC):"},
        {0, "New galaxy: enter your player name (3-24 characters):"},
        {3, "New galaxy: enter your player name (3-24 characters):"},
    };
    for (const auto& [reason, prompt] : cases) {
        SCOPED_TRACE(reason);
        // A new client for each reason, so a prompt left open by the previous case cannot satisfy
        // the checks.
        Client h;
        h.s.SavedPlayerName = "Bob";
        h.fromHost(message(7, {reason}));
        EXPECT_EQ(h.s.ClientSocket, kHost);
        EXPECT_TRUE(h.c.TextEntryOpen);
        EXPECT_EQ(h.c.TextEntryPurpose, "JoinName");
        // The saved name is filled in as the starting text, so the player can edit it instead of
        // typing it again.
        EXPECT_EQ(h.c.TextEntryText, "Bob");
        EXPECT_EQ(h.c.TextEntryPrompt, prompt);
        EXPECT_EQ(h.c.OrderStatus, "This is a new campaign; a player name is required.");
    }
}

TEST(ClientMessages, SeatStatusAndThePairingGate) {
    Client h;
    h.s.ClientRegistrationConfirmed = false;
    // Approval without a device code shown does nothing.
    h.fromHost(message(47, {1}));
    EXPECT_EQ(h.s.PrivateSeatApprovalUntil, 0);
    h.s.PrivateSeatClientCode = "4821";
    h.fromHost(message(47, {1}));
    // The 65000 ms window counts from the moment the message is handled. The exact comparison
    // works because the test clock does not move between the message and this line.
    EXPECT_EQ(h.s.PrivateSeatApprovalUntil, h.platform.clock().runMs() + 65000);
    EXPECT_EQ(h.c.OrderStatus, "Waiting for host approval. Compare device code 4821.");

    // While a pairing code waits only the seat status gets through.
    h.s.PrivatePairCode = "ABCDEFGHJKLMNPQRSTUVWXYZ";
    h.fromHost(message(15, {2}));
    EXPECT_FALSE(h.s.ClientRegistrationConfirmed);
    h.fromHost(message(47, {2}));
    EXPECT_EQ(h.s.ClientSocket, -1);
    EXPECT_EQ(h.s.NetworkMode, 0);
    // Seat status 2 ends the connection but opens the directory destination screen, where a
    // refusal by message 6 opens the join menu.
    EXPECT_TRUE(h.s.DirectoryDestinationOpen);
    EXPECT_EQ(h.c.OrderStatus, "Disconnect the first device, then use the same code.");
}

// A reconnect made to upload a draft meets another campaign, or an older turn: the client
// goes offline with its draft, and the connection it made is closed, not only forgotten.
TEST(ClientMessages, AReconnectThatMeetsAnotherCampaignClosesItsSocket) {
    std::ifstream in(std::string(QV_FIXTURES_DIR) + "/snapshot_small.bin", std::ios::binary);
    const std::vector<uint8_t> snapshot{std::istreambuf_iterator<char>(in), {}};
    // A fixture that cannot be opened reads as an empty vector, so the size check stops the test
    // before the loop runs on no data.
    ASSERT_GT(snapshot.size(), 300u);  // campaign 20000/77, turn 3
    // The first pair has the wrong campaign with the right turn. The second has the right campaign
    // but expects turn 4, while the snapshot is at turn 3.
    for (auto [high, turn] : {std::pair<uint32_t, int>{999, 3}, {20000, 4}}) {
        SCOPED_TRACE(high);
        Client h;
        h.c.PendingCount = 2;
        h.s.UploadAfterReconnect = true;
        h.s.ReconnectCampaignHigh = high;
        h.s.ReconnectCampaignLow = 77;
        h.s.ReconnectTurn = turn;
        (void)scr_NetworkTransportPeer(h.g, kHost);
        h.fromHost(snapshot);
        EXPECT_EQ(h.s.NetworkMode, 4);
        EXPECT_EQ(h.s.ClientSocket, -1);
        EXPECT_EQ(h.c.PendingCount, 2);
        EXPECT_EQ(h.platform.net.closed.count(kHost), 1u);
        // The peer entry was requested before the snapshot arrived, so a null result here means
        // that going offline removed it.
        EXPECT_EQ(networkTransportFind(h.g, kHost), nullptr);
    }
}
