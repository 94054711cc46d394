// The seats' inbox, deliveries and player logs on disk.
#include "storage/seat_files.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "checkpoint_world.h"
#include "host/round_driver.h"
#include "host/round_publication.h"
#include "host/server_work.h"
#include "net/orders_message.h"
#include "net/packet_header.h"
#include "platform/byte_buffer.h"

namespace {

// Builds an orders message that sets only the campaign id and the round, so no order rows are
// added. The seat inbox tests share it because they care about where the bytes go, not about the
// orders in them.
std::vector<uint8_t> passBytes(const Host& h, uint32_t round) {
    OrdersMessage m;
    m.campaignHigh = h.s.CampaignIDHigh;
    m.campaignLow = h.s.CampaignIDLow;
    m.round = round;
    return ordersMessageBytes(m);
}

std::string asText(const std::vector<uint8_t>& b) {
    return std::string(b.begin(), b.end());
}

// The tag is matched together with its separator at the start of the line, so "RESULT" does not
// also collect RESULTFLEET or RESULTREPLAY lines.
std::vector<std::string> linesWith(const std::string& text, const std::string& tag) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(tag + "|", 0) == 0) out.push_back(line);
    return out;
}

// Round of a stored delivery, -1 when it is not a snapshot file.
int deliveryRound(Host& h, const std::string& path) {
    // Only rounds 0 to 9 are tried, so a snapshot of round 10 or later would give -1 as well. A
    // test that uses higher rounds must raise this limit.
    for (int r = 0; r < 10; ++r)
        if (saveDeliveryMatches(h.g, path, r)) return r;
    return -1;
}

// A stand-in for the host's snapshot writer: a snapshot header of the round, then the player
// id, so each seat's file shows whose bytes it holds.
int snapshotsMade = 0;
Resumable<std::shared_ptr<const ByteBuffer>> stubSnapshot(Game& g, int playerId) {
    // The count lives outside the function because the stub is handed over as a plain callback
    // with no state of its own. A test that checks it must set it to 0 first.
    ++snapshotsMade;
    auto b = std::make_shared<ByteBuffer>();
    packetHeaderWrite(*b, 0, kMessageSnapshot);
    // The six zero words put the round at the offset where saveDeliveryMatches finds it: 12 header
    // bytes + 6 * 4 = 36. The player id follows at 40, which makes 44 bytes in all.
    for (int k = 0; k < 6; ++k) b->writeU32(0);
    b->writeU32(uint32_t(g.WorldState.TurnNumber));
    b->writeU32(uint32_t(playerId));
    co_return b;
}

}  // namespace

TEST(SeatInbox, StoresTheExactBytesOnceAndTakesTheStoredFileOnlyWhenImporting) {
    Host h;
    const std::vector<uint8_t> first = passBytes(h, 3);
    ASSERT_TRUE(scr_SaveSubmissionInbox(h.g, 1, first.data(), first.size()));
    // The folder comes from the round and the file name from the seat's opaque id pair, 11 and 12.
    // The path function takes the seat index 0, while the save call takes the player id 1.
    const std::string path = h.s.CampaignRoot + "/Host/Inbox/Turn3/Player_11-12.hxo";
    EXPECT_EQ(saveInboxPath(h.g, 0, 3), path);
    EXPECT_EQ(h.fs.readAll(path).value_or(""), asText(first));

    std::vector<uint8_t> second = passBytes(h, 3);
    // One changed byte makes the two messages differ, so the comparisons below would show an
    // overwrite.
    second[20] = 9;
    EXPECT_FALSE(scr_SaveSubmissionInbox(h.g, 1, second.data(), second.size()));
    EXPECT_EQ(h.fs.readAll(path).value_or(""), asText(first));
    // A submission that is already stored is refused without counting as a storage error, so the
    // error text stays empty.
    EXPECT_EQ(h.s.SaveLastError, "");
    // In import mode the same call reports success for a stored round, yet still leaves the file
    // as it was. This lets an import feed stored submissions through the normal path.
    h.s.InboxImportMode = true;
    EXPECT_TRUE(scr_SaveSubmissionInbox(h.g, 1, second.data(), second.size()));
    EXPECT_EQ(h.fs.readAll(path).value_or(""), asText(first));
}

TEST(SeatInbox, RefusesWithoutStorageCampaignOrRosterSeat) {
    // The message comes from a separate, unspoiled Host. In the "no campaign" case the bytes
    // therefore still carry a full campaign id, and only the host's own state differs.
    const std::vector<uint8_t> msg = passBytes(Host(), 3);
    struct Case {
        const char* what;
        void (*spoil)(Host&);
        int player;
    } cases[] = {
        {"storage off", [](Host& h) { h.s.SaveReady = false; }, 1},
        {"no campaign", [](Host& h) { h.s.CampaignIDHigh = 0; }, 1},
        {"beyond the roster", [](Host&) {}, 3},
        {"player 0", [](Host&) {}, 0},
    };
    for (const Case& c : cases) {
        Host h;
        c.spoil(h);
        EXPECT_FALSE(scr_SaveSubmissionInbox(h.g, c.player, msg.data(), msg.size())) << c.what;
        // A refusal must come before the round's folder is created, so not even an empty directory
        // may remain.
        EXPECT_FALSE(h.fs.dirExists(h.s.CampaignRoot + "/Host/Inbox/Turn3")) << c.what;
    }
}

TEST(SeatInbox, FailedWritesNameTheirStepAndLeaveNoFile) {
    struct Case {
        FileStep step;
        const char* error;
    } cases[] = {{FileStep::WriteTemp, "Could not write submission inbox file."},
                 {FileStep::RenameTemp, "Could not finalize submission inbox file."}};
    for (const Case& c : cases) {
        Host h;
        const std::vector<uint8_t> msg = passBytes(h, 3);
        // Makes the chosen step of the file replacement fail. Each step has its own error text,
        // and after either failure both the final file and its .tmp must be absent.
        h.t->platform.files_.failReplaceStep(c.step);
        EXPECT_FALSE(scr_SaveSubmissionInbox(h.g, 1, msg.data(), msg.size()));
        EXPECT_EQ(h.s.SaveLastError, c.error);
        EXPECT_FALSE(h.fs.exists(saveInboxPath(h.g, 0, 3)));
        EXPECT_FALSE(h.fs.exists(saveInboxPath(h.g, 0, 3) + ".tmp"));
    }
}

TEST(SeatDeliveries, RoundParitySlotsKeepThePreviousRound) {
    Host h;
    const std::string folder = h.s.CampaignRoot + "/Host/Delivery";
    const std::string name = "/Player_11-12.hxp";
    h.w.TurnNumber = 1;
    ASSERT_TRUE(scr_SavePlayerDeliveries(h.g).run());
    EXPECT_EQ(deliveryRound(h, folder + name), 1);
    EXPECT_EQ(deliveryRound(h, folder + "/TurnSlot1" + name), 1);
    // The slot is the round modulo 2: round 1 goes to TurnSlot1 and round 2 to TurnSlot0. Only the
    // slot of the current round is created.
    EXPECT_FALSE(h.fs.dirExists(folder + "/TurnSlot0"));
    EXPECT_EQ(h.fs.readAll(folder + "/Turn1.ready").value_or(""), "1");
    // Only the human seat gets a delivery.
    EXPECT_FALSE(h.fs.exists(folder + "/Player_21-22.hxp"));

    // The slot copy of round 1 went missing: round 2 puts it back from the main file first.
    h.fs.removeFile(folder + "/TurnSlot1" + name);
    h.w.TurnNumber = 2;
    // With the slot copy gone, the main file is the last holder of round 1. The copy has to be
    // restored before round 2 replaces that file, or the previous round would be lost.
    ASSERT_TRUE(scr_SavePlayerDeliveries(h.g).run());
    EXPECT_EQ(deliveryRound(h, folder + name), 2);
    EXPECT_EQ(deliveryRound(h, folder + "/TurnSlot0" + name), 2);
    EXPECT_EQ(deliveryRound(h, folder + "/TurnSlot1" + name), 1);
    EXPECT_TRUE(h.fs.exists(folder + "/Turn2.ready"));
}

TEST(SeatDeliveries, AFailedSeatStopsTheRoundWithoutAMarker) {
    Host h;
    // Sets up three human seats, since identity kind 1 marks a human. The failing seat then has
    // one seat before it and one after it.
    h.w.PlayerCount = 3;
    h.s.RosterPlayerCount = 3;
    h.s.PlayerIdentityKindAR[1] = 1;
    h.s.PlayerIdentityKindAR[2] = 1;
    h.s.PlayerOpaqueHighAR[2] = 31;
    h.s.PlayerOpaqueLowAR[2] = 32;
    const std::string folder = h.s.CampaignRoot + "/Host/Delivery";
    // Round 1 is delivered in full first, so every seat has an older file that shows whether round
    // 2 reached it.
    h.w.TurnNumber = 1;
    ASSERT_TRUE(scr_SavePlayerDeliveries(h.g).run());
    h.w.TurnNumber = 2;
    // A folder where seat 2's temporary file would go makes its write fail.
    ASSERT_TRUE(h.fs.makeDirs(folder + "/Player_21-22.hxp.tmp"));
    EXPECT_FALSE(scr_SavePlayerDeliveries(h.g).run());
    EXPECT_EQ(deliveryRound(h, folder + "/Player_11-12.hxp"), 2);
    EXPECT_EQ(deliveryRound(h, folder + "/Player_21-22.hxp"), 1);
    // Nothing blocks seat 3's own write. Its file staying at round 1 shows that the loop ended at
    // seat 2 instead of skipping it.
    EXPECT_EQ(deliveryRound(h, folder + "/Player_31-32.hxp"), 1);
    // The marker stands for a complete round, so it may appear only after every human seat's file
    // is written.
    EXPECT_FALSE(h.fs.exists(folder + "/Turn2.ready"));
}

TEST(SeatDeliveries, StoreTheBytesTheHostHandsIn) {
    Host h;
    h.w.TurnNumber = 1;
    h.s.PlayerIdentityKindAR[1] = 1;
    snapshotsMade = 0;
    ASSERT_TRUE(saveDeliveryFiles(h.g, stubSnapshot).run());
    // One snapshot is made for each human seat, and seat 2 was turned into a human above.
    EXPECT_EQ(snapshotsMade, 2);
    for (int seat = 0; seat < 2; ++seat) {
        const std::string file = h.fs.readAll(saveDeliveryPath(h.g, seat)).value_or("");
        ASSERT_EQ(file.size(), 44u) << seat;
        // The player id is the last word of the stub's 44 bytes. Seat index 1 must read 2 here,
        // which proves that the seats' snapshots were not mixed up.
        EXPECT_EQ(readU32LE(reinterpret_cast<const uint8_t*>(file.data()) + 40),
                  uint32_t(seat + 1));
        EXPECT_EQ(deliveryRound(h, saveDeliveryPath(h.g, seat)), 1);
    }
}

TEST(SeatDeliveries, RunsAsAJobKind) {
    Host h;
    h.w.TurnNumber = 1;
    // The job is started by its name below, so the kinds have to be registered first.
    scr_ServerWorkRegisterAll(h.g);
    ASSERT_TRUE(
        scr_ServerWorkBegin(h.g, "scr_SavePlayerDeliveries", {}, ServerWorkPurpose::Background));
    // The step limit turns a job that never finishes into a failed check instead of an endless
    // loop.
    for (int i = 0; i < 1000 && scr_ServerWorkActive(h.g); ++i) scr_ServerWorkStep(h.g);
    EXPECT_FALSE(scr_ServerWorkActive(h.g));
    EXPECT_TRUE(h.fs.exists(h.s.CampaignRoot + "/Host/Delivery/Turn1.ready"));
}

TEST(PlayerLogs, RecordsOfTheSeatsView) {
    Host h;
    // The name contains the log's field separator, which must come out as %7C or the TURN line
    // would gain a field.
    h.w.PlayerNameAR[0] = "An|a";
    ASSERT_TRUE(scr_SavePlayerLogs(h.g).run());
    const std::string path =
        h.s.CampaignRoot + "/PlayerLogs/Turn3/Campaign_20000-77_Player_11-12.hxl";
    EXPECT_EQ(savePlayerLogPath(h.g, 0), path);
    const std::string text = h.fs.readAll(path).value_or("");
    EXPECT_EQ(text.substr(0, text.find('\n')), "HALVEX_PLAYER_LOG|2");
    EXPECT_EQ(linesWith(text, "TURN"),
              std::vector<std::string>{"TURN|3|SLOT|1|NAME|An%7Ca|RACE|1|ERA|1|CREDITS|40"});
    EXPECT_EQ(linesWith(text, "CAMPAIGN"),
              std::vector<std::string>{"CAMPAIGN|20000|77|PLAYER|11|12"});
    // Star 1 has known routes, star 2 is seen but its routes are not known; star 3 unknown.
    EXPECT_EQ(
        linesWith(text, "MAPSTAR"),
        (std::vector<std::string>{"MAPSTAR|1|Alpha|100|200|5", "MAPSTAR|2|Be%25ta|1380.5|300|3"}));
    // Only star 1's routes are known to the seat, so the link appears once, from star 1 to star 2.
    EXPECT_EQ(linesWith(text, "MAPPATH"), std::vector<std::string>{"MAPPATH|1|2"});
    EXPECT_EQ(linesWith(text, "CURRENTINTEL"),
              (std::vector<std::string>{"CURRENTINTEL|1|1|4|1|1", "CURRENTINTEL|2|2|2|2|2"}));
    EXPECT_EQ(linesWith(text, "CURRENTFLEET"),
              (std::vector<std::string>{"CURRENTFLEET|1|1|4", "CURRENTFLEET|2|2|2"}));
    // The radar is hidden: listed at the seat's own star, never at another's.
    EXPECT_EQ(linesWith(text, "CURRENTSTRUCTURE"),
              std::vector<std::string>{"CURRENTSTRUCTURE|1|2"});
    // Moves the radar from the seat's own star 1 to star 2. The second save replaces the log at
    // the same path, and the structure line must vanish.
    h.w.StarStructureAR(0, 1) = false;
    h.w.StarStructureAR(1, 1) = true;
    ASSERT_TRUE(scr_SavePlayerLogs(h.g).run());
    EXPECT_TRUE(linesWith(h.fs.readAll(path).value_or(""), "CURRENTSTRUCTURE").empty());

    // These checks still read the first log, since text was loaded before the radar moved.
    EXPECT_EQ(linesWith(text, "RESULT").size(), 1u);
    EXPECT_EQ(linesWith(text, "RESULTFLEET"), std::vector<std::string>{"RESULTFLEET|0|2|3|1|0|0"});
    // The separator and the line break inside the replay are escaped as %7C and %0A, which keeps
    // the record on one line with its fields intact.
    EXPECT_EQ(linesWith(text, "RESULTREPLAY"),
              std::vector<std::string>{"RESULTREPLAY|0|~HX2;a%7Cb%0AZ;"});
    EXPECT_EQ(linesWith(text, "DEFENSERESULT").size(), 1u);
    EXPECT_TRUE(linesWith(text, "DEFENSEREPLAY").empty());
    EXPECT_EQ(text.substr(text.size() - 4), "END\n");
    // Seat 2 is an NPC: no log.
    EXPECT_FALSE(h.fs.exists(savePlayerLogPath(h.g, 1)));
}

TEST(PlayerLogs, RosterLabelsFollowOpponentVisibility) {
    struct Case {
        int mode;
        int otherKind;
        const char* other;
    } cases[] = {
        {0, 1, "ROSTER|2|Bastari|1"},       {1, 1, "ROSTER|2|Bastari (Human)|1"},
        {1, 0, "ROSTER|2|Bastari (NPC)|1"}, {2, 1, "ROSTER|2|Bastari / Bot 2 (Human)|1"},
        {2, 0, "ROSTER|2|Bastari (NPC)|1"},
    };
    for (const Case& c : cases) {
        Host h;
        // Mode 0 shows the race alone, mode 1 adds human or NPC, and mode 2 also adds a human
        // opponent's name. An NPC reads the same in modes 1 and 2, and the viewer's own row has no
        // label in any mode.
        h.s.OpponentVisibilityMode = c.mode;
        h.s.PlayerIdentityKindAR[1] = c.otherKind;
        const std::string text = savePlayerLogText(h.g, 1).run();
        EXPECT_EQ(linesWith(text, "ROSTER"), (std::vector<std::string>{"ROSTER|1|Ana|1", c.other}))
            << c.mode << " " << c.otherKind;
    }
    Host h;
    // A race id without a known name gets a fallback text, while the last field keeps the raw id
    // 77.
    h.w.PlayerRaceIDAR[1] = 77;
    EXPECT_EQ(linesWith(savePlayerLogText(h.g, 1).run(), "ROSTER")[1],
              "ROSTER|2|Unknown race (NPC)|77");
}

TEST(PlayerLogs, RefusedOnlyWithoutStorage) {
    Host h;
    h.s.SaveReady = false;
    EXPECT_FALSE(scr_SavePlayerLogs(h.g).run());
}

TEST(SeatInboxImport, TakesStoredSubmissionsInAndResolvesOnlyWhenAsked) {
    for (bool resolve : {false, true}) {
        Host h;
        // Clears the seat's submitted flag so that the import has to set it from the stored file.
        h.s.SubmittedAR[0] = false;
        const std::vector<uint8_t> pass = passBytes(h, 3);
        ASSERT_TRUE(scr_SaveSubmissionInbox(h.g, 1, pass.data(), pass.size()));
        ASSERT_TRUE(scr_ImportCurrentInbox(h.g, resolve).run()) << resolve;
        EXPECT_FALSE(h.s.InboxImportMode);
        EXPECT_EQ(h.w.TurnNumber, resolve ? 4 : 3);
        // Without resolving, the round stays 3 and the seat counts as submitted. Resolving moves
        // to round 4, clears the flag for the new round and writes that round's deliveries.
        EXPECT_EQ(h.s.SubmittedAR[0], !resolve);
        EXPECT_EQ(h.fs.exists(h.s.CampaignRoot + "/Host/Delivery/Turn4.ready"), resolve);
    }
}

TEST(SeatInboxImport, AMissingOrBrokenFileLeavesTheRoundWaiting) {
    Host h;
    h.s.SubmittedAR[0] = false;
    EXPECT_FALSE(scr_ImportCurrentInbox(h.g, true).run());
    std::vector<uint8_t> broken = passBytes(h, 3);
    // Four surplus bytes break the message's length. The inbox stores it all the same, because it
    // keeps bytes as they come; the import is what rejects it.
    broken.resize(broken.size() + 4);
    ASSERT_TRUE(scr_SaveSubmissionInbox(h.g, 1, broken.data(), broken.size()));
    EXPECT_FALSE(scr_ImportCurrentInbox(h.g, true).run());
    // Import mode must be switched off after a failed import too, or later duplicate submissions
    // would be reported as accepted.
    EXPECT_FALSE(h.s.InboxImportMode);
    EXPECT_FALSE(h.s.SubmittedAR[0]);
    EXPECT_EQ(h.w.TurnNumber, 3);
}

TEST(SeatRoutedSubmission, StoresOncePerPeerCampaignAndRoundAndRefusesOtherShapes) {
    Host h;
    const int peer = 4;
    // The routed path is built from what is recorded for the peer, so the file lands in campaign
    // 30000-5, not in the host's own campaign 20000-77.
    h.s.PeerCampaignHighAR[peer] = 30000;
    h.s.PeerCampaignLowAR[peer] = 5;
    h.s.PeerCampaignTurnAR[peer] = 7;
    h.s.PeerCampaignPlayerAR[peer] = 2;
    h.s.PeerOpaqueHighAR[peer] = 41;
    h.s.PeerOpaqueLowAR[peer] = 42;
    auto message = [](uint32_t count, uint32_t round, size_t extra) {
        OrdersMessage m;
        m.campaignHigh = 30000;
        m.campaignLow = 5;
        m.round = round;
        m.rows.assign(std::min<uint32_t>(count, 256), OrderRow{});
        std::vector<uint8_t> b = ordersMessageBytes(m);
        if (count > 256) {
            // For 257 rows the message is built with 256, then its row count is patched and the
            // buffer grown to match. Length and count agree, so the row limit is the only thing
            // left to refuse it.
            writeU32LE(b.data() + 24, count);
            b.resize(ordersMessageSize(count));
        }
        b.resize(b.size() + extra);
        return b;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } refused[] = {
        {"257 rows", message(257, 7, 0)},
        {"one byte more", message(1, 7, 1)},
        {"another round", message(1, 6, 0)},
        {"shorter than the fixed part", std::vector<uint8_t>(27, 0)},
    };
    for (const Case& c : refused)
        EXPECT_FALSE(scr_SaveRoutedSubmission(h.g, peer, c.bytes.data(), c.bytes.size())) << c.what;
    const std::vector<uint8_t> first = message(1, 7, 0);
    // The same bytes are valid for peer 4, but this test records no campaign for the next peer.
    EXPECT_FALSE(scr_SaveRoutedSubmission(h.g, peer + 1, first.data(), first.size()));
    EXPECT_FALSE(scr_SaveRoutedSubmission(h.g, 225, first.data(), first.size()));

    // The accepted save comes after the refusals. Had one of those been stored, the file would
    // hold its bytes instead of these.
    ASSERT_TRUE(scr_SaveRoutedSubmission(h.g, peer, first.data(), first.size()));
    const std::string path = h.s.SaveRoot + "/Campaign_30000-5/Host/Inbox/Turn7/Player_41-42.hxo";
    EXPECT_EQ(h.fs.readAll(path).value_or(""), asText(first));
    const std::vector<uint8_t> again = message(2, 7, 0);
    // A repeat for the same peer, campaign and round reports success and keeps the first file,
    // whereas scr_SaveSubmissionInbox returns false for a repeat outside import mode.
    EXPECT_TRUE(scr_SaveRoutedSubmission(h.g, peer, again.data(), again.size()));
    EXPECT_EQ(h.fs.readAll(path).value_or(""), asText(first));
}
