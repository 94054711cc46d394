// What a returning seat is sent from a stored campaign's files: the review and delivery
// loaders' limits, and the directory host's resume list, resume open, resuming profile and
// heartbeat answers.
#include <gtest/gtest.h>

#include "directory/deadline_table.h"
#include "directory/seat_binding.h"
#include "stored_campaign.h"

namespace {

// Checks the bytes a returning seat receives, first at the loaders and then over a connection. The
// first two tests hand-build messages as little-endian words and pass them straight to the review
// and delivery loaders, where an empty result means refused. The DirectoryResume tests start from
// a real stored campaign whose two members are still bound, connect the same or other accounts on
// new sockets, and deliver requests there. They then read the recorded answers by socket and
// message type, the closed sockets, and the peer arrays that hold each binding. Files are edited
// on disk between requests to change what the next answer must be.
constexpr uint32_t kBuild = 2000004;

// Field i lands at byte 4*i, so the offsets read in the tests follow from the order of the list:
// the build is second and sits at byte 4.
std::vector<uint8_t> words(std::initializer_list<uint32_t> fields) {
    std::vector<uint8_t> out;
    for (uint32_t f : fields) {
        uint8_t b[4];
        writeU32LE(b, f);
        out.insert(out.end(), b, b + 4);
    }
    return out;
}

// An orders message of campaign 7-8 as a seat's submission file holds it.
std::vector<uint8_t> submission(uint32_t build, uint32_t turn, size_t rows, uint32_t field) {
    // Seven words make a 28-byte header: build at 4, type 2 at 8, campaign at 12 and 16, round at
    // 20, row count at 24.
    std::vector<uint8_t> m = words({kPacketMagic, build, 2, 7, 8, turn, uint32_t(rows)});
    // A row is 23 words, 92 bytes, and every word gets the same value, so one argument puts all
    // the fields at or past the limit.
    for (size_t i = 0; i < rows * 23; ++i) {
        const std::vector<uint8_t> f = words({field});
        m.insert(m.end(), f.begin(), f.end());
    }
    return m;
}

TEST(StoredPackets, TheReviewTakesWholeSubmissionsOfCompatibleBuildsOnly) {
    DirectoryGame d;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool served;
    };
    std::vector<uint8_t> longer = submission(kBuild, 1, 256, 1000000);
    longer.push_back(0);
    // 28 + 92 - 1 = 119 bytes, while the header still announces one row.
    std::vector<uint8_t> shortRow = submission(kBuild, 1, 1, 0);
    shortRow.pop_back();
    // Builds are tried on both sides of each end: 44 and kBuild + 1 are refused, 45 and kBuild are
    // served. The field limit is inclusive in the same way, 1000000 passing and 1000001 not.
    const Case cases[] = {
        {"a pass", submission(kBuild, 1, 0, 0), true},
        {"256 rows at the field limit", submission(kBuild, 1, 256, 1000000), true},
        {"one byte more", longer, false},
        {"a row cut short", shortRow, false},
        {"build 44", submission(44, 1, 0, 0), false},
        {"build 45", submission(45, 1, 0, 0), true},
        {"a newer build", submission(kBuild + 1, 1, 0, 0), false},
        {"another round", submission(kBuild, 2, 0, 0), false},
        {"a field above 1000000", submission(kBuild, 1, 1, 1000001), false},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> out =
            submittedOrdersReviewFromStored(d.g, c.bytes.data(), c.bytes.size(), 7, 8, 1);
        ASSERT_EQ(!out.empty(), c.served) << c.what;
        if (out.empty()) continue;
        ASSERT_EQ(out.size(), c.bytes.size()) << c.what;
        // The review differs from the stored file in two header words only: the build becomes ours
        // and type 2 becomes 36. From byte 12 on, the campaign, round, count and rows must match
        // the file.
        EXPECT_EQ(readU32LE(out.data() + 4), kBuild) << c.what;
        EXPECT_EQ(readU32LE(out.data() + 8), 36u) << c.what;
        EXPECT_TRUE(std::equal(out.begin() + 12, out.end(), c.bytes.begin() + 12)) << c.what;
    }
    // 28 + 256 * 92 = 23580 bytes. If the row layout or the row limit changes, this size limit has
    // to change with it.
    EXPECT_EQ(submission(kBuild, 1, 256, 0).size(), kStoredSubmissionMaxSize);

    // From the seat's inbox file: 28 bytes give a 28-byte message 36.
    const std::string dir = pathJoin(d.s.SaveRoot, "Campaign_7-8/Host/Inbox/Turn1");
    ASSERT_TRUE(d.g.platform.files().makeDirs(dir));
    const std::vector<uint8_t> pass = submission(45, 1, 0, 0);
    ASSERT_TRUE(d.g.platform.files().writeAll(dir + "/Player_3-4.hxo",
                                              std::string(pass.begin(), pass.end())));
    EXPECT_EQ(scr_ServerSubmittedOrdersPacket(d.g, 7, 8, 1, 3, 4).size(), 28u);
    EXPECT_TRUE(scr_ServerSubmittedOrdersPacket(d.g, 7, 8, 1, 3, 5).empty()) << "no such file";
    EXPECT_TRUE(scr_ServerSubmittedOrdersPacket(d.g, 7, 8, 0, 3, 4).empty()) << "round 0";
}

// A stored snapshot of campaign 7-8 for viewer 2 in round 3.
std::vector<uint8_t> delivery(uint32_t build, uint32_t type = 1, uint32_t viewer = 2,
                              uint32_t low = 8, size_t size = 72) {
    // Ten words fill bytes 0 to 39: type at 8, viewer at 12, campaign at 16 and 20, round 3 at 36.
    std::vector<uint8_t> m = words({kPacketMagic, build, type, viewer, 7, low, 0, 0, 0, 3});
    // Pads with zeros up to the wanted size; 71 drops one byte of padding, so that case fails on
    // length alone with every header field still right.
    m.resize(size);
    return m;
}

TEST(StoredPackets, TheDeliveryIsSentRewrittenToOurBuildWhenItIsExactlyTheSeats) {
    DirectoryGame d;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int expectedTurn;
        bool served;
    };
    // An expected round of 0 accepts whatever round is stored, here 3; any other value has to
    // match, so 4 is refused.
    const Case cases[] = {
        {"build 45", delivery(45), 3, true},
        {"our build, any round", delivery(kBuild), 0, true},
        {"build 44", delivery(44), 3, false},
        {"a newer build", delivery(kBuild + 1), 3, false},
        {"71 bytes", delivery(kBuild, 1, 2, 8, 71), 3, false},
        {"not a snapshot", delivery(kBuild, 2), 3, false},
        {"another viewer", delivery(kBuild, 1, 1), 3, false},
        {"another campaign", delivery(kBuild, 1, 2, 9), 3, false},
        {"another round", delivery(kBuild), 4, false},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> out =
            deliveryPacketFromStored(d.g, c.bytes.data(), c.bytes.size(), 7, 8, 2, c.expectedTurn);
        ASSERT_EQ(!out.empty(), c.served) << c.what;
        if (out.empty()) continue;
        EXPECT_EQ(readU32LE(out.data() + 4), kBuild) << c.what;
        // Unlike the review, the type is kept, so everything after the build word must be
        // unchanged.
        EXPECT_TRUE(std::equal(out.begin() + 8, out.end(), c.bytes.begin() + 8)) << c.what;
    }
    const std::string path = pathJoin(d.s.SaveRoot, "seat.hxp");
    const std::vector<uint8_t> old = delivery(45);
    ASSERT_TRUE(d.g.platform.files().writeAll(path, std::string(old.begin(), old.end())));
    EXPECT_EQ(scr_ServerLoadDeliveryPacket(d.g, path, 7, 8, 2, 3).size(), 72u);
    EXPECT_TRUE(scr_ServerLoadDeliveryPacket(d.g, path + "x", 7, 8, 2, 3).empty());
}

// The tests send 34 and look for the other three as answers; the request for the list is 32,
// written out where it is used.
constexpr uint32_t kResumeList = 33, kResumeOpen = 34, kUnavailable = 35, kRouteStatus = 8;

struct DirectoryResume : StoredCampaign {
    void SetUp() override {
        StoredCampaign::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only, so without this check
        // the rebuild would run on a half-made campaign.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(scr_ServerDeadlineRebuild(d.g));
        ASSERT_EQ(s.DirectoryDeadlineCount, 1);
    }
    // A second connection of a seated account, not bound yet.
    int fresh(int socket, int64_t account) { return d.connect(socket, account); }
    void open(int socket, uint32_t h, uint32_t l) {
        d.deliver(socket, message(kResumeOpen, {h, l}));
    }
    // Rewrites the checkpoint's line that starts with `prefix`, token `n` (from 0) to `value`.
    void editCheckpoint(const std::string& prefix, int n, const std::string& value) {
        std::string text = *fs.readAll(checkpoint());
        // The newline in the search ties the match to the start of a line, so the prefix is not
        // found in the middle of another one.
        const size_t at = text.find("\n" + prefix);
        ASSERT_NE(at, std::string::npos);
        size_t start = at + 1;
        for (int i = 0; i < n; ++i) start = text.find('|', start) + 1;
        // Stopping at either character lets the last token of a line be replaced too. For
        // "PLAYER|1|", token 0 is PLAYER, token 1 is 1, and n = 3 replaces the second token after
        // the prefix.
        const size_t end = text.find_first_of("|\n", start);
        text.replace(start, end - start, value);
        ASSERT_TRUE(fs.writeAll(checkpoint(), text));
    }
};

TEST_F(DirectoryResume, TheListHoldsTheAccountsSeatsAndLeavesOutWhatCannotBeShown) {
    fresh(20, 1003);
    d.deliver(20, message(32));
    ASSERT_EQ(d.sentTo(20, kResumeList).size(), 1u);
    // An account without seats still gets an answer: the 16 bytes before the first row, with a
    // count of 0 at byte 12.
    EXPECT_EQ(d.last(20, kResumeList)->bytes.size(), 16u) << "no seats";
    EXPECT_EQ(lastField(20, kResumeList, 12), 0);

    d.deliver(10, message(32));
    const auto* list = d.last(10, kResumeList);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->u32(12), 1u);
    EXPECT_EQ(list->u32(16), high);
    EXPECT_EQ(list->u32(20), low);
    EXPECT_EQ(list->u32(24), 1u) << "the current round";
    EXPECT_GE(list->u32(28), 2u) << "the player count";
    EXPECT_EQ(list->u32(40), 0u) << "not submitted";
    // The only row starts at byte 16 and its fixed part is 28 bytes, which puts the submitted flag
    // at 40. With 4 more bytes and the 4 letters of the name the message is 52 bytes.
    EXPECT_EQ(list->bytes.size(), 16u + 28 + 4 + 4);
    EXPECT_EQ(std::string(list->bytes.end() - 4, list->bytes.end()), "Twin");

    // A submission file marks the row submitted.
    ASSERT_TRUE(fs.makeDirs(folder() + "/Host/Inbox/Turn1"));
    // One letter is no valid orders message, so the flag follows from the file being there and not
    // from its contents.
    ASSERT_TRUE(fs.writeAll(inbox(ann), "x"));
    d.deliver(10, message(32));
    EXPECT_EQ(lastField(10, kResumeList, 40), 1);

    // A race id no row can carry leaves the campaign out without a sign.
    editCheckpoint("PLAYER|1|", 3, "256");
    d.deliver(10, message(32));
    EXPECT_EQ(d.last(10, kResumeList)->bytes.size(), 16u);
}

TEST_F(DirectoryResume, OpeningBindsTheNewestConnectionAndSendsTheStoredDelivery) {
    const int again = fresh(20, 1001);
    open(20, high, low);
    ASSERT_EQ(d.sentTo(20, 1).size(), 1u);
    EXPECT_EQ(lastField(20, 1, 4), kBuild);
    EXPECT_EQ(lastField(20, 1, 16), high);
    EXPECT_EQ(s.PeerCampaignHighAR[size_t(again)], high);
    EXPECT_EQ(s.PeerCampaignAccountAR[size_t(again)], 1001);
    // Socket 10 was bound to this seat since the campaign started; the newer connection takes the
    // seat over and the older one is closed.
    EXPECT_TRUE(d.platform.net.closed.count(10)) << "one connection per seat";
    EXPECT_TRUE(d.sentTo(20, kRouteStatus).empty()) << "nothing submitted";

    // A second campaign is refused and the first binding stays; the bound one again: nothing.
    open(20, high, low + 1);
    EXPECT_EQ(d.sentTo(20, kUnavailable).size(), 1u);
    EXPECT_EQ(s.PeerCampaignLowAR[size_t(again)], low);
    // Counts messages to all sockets, so a repeated open may not cause an answer to anyone.
    const size_t before = d.platform.net.sent.size();
    open(20, high, low);
    EXPECT_EQ(d.platform.net.sent.size(), before);

    // Heartbeats: a bound peer hears a heartbeat, a seated or browsing one a lobby list.
    d.deliver(20, message(3));
    EXPECT_EQ(d.sentTo(20, 3).size(), 1u);
    const int seated = fresh(21, 1004);
    // Creating a lobby seats this peer without binding it to a campaign, which is the state that
    // gets the list, type 22.
    ASSERT_GE(scr_ServerLobbyCreate(d.g, seated, "Other", "Seated"), 0);
    d.deliver(21, message(3));
    EXPECT_TRUE(d.sentTo(21, 3).empty());
    EXPECT_EQ(d.sentTo(21, 22).size(), 1u);
}

TEST_F(DirectoryResume, ASubmittedSeatAlsoGetsItsStatusAndReview) {
    ASSERT_TRUE(fs.makeDirs(folder() + "/Host/Inbox/Turn1"));
    const std::vector<uint8_t> pass = message(2, {high, low, 1, 0});
    ASSERT_TRUE(fs.writeAll(inbox(ben), std::string(pass.begin(), pass.end())));
    fresh(20, 1002);
    open(20, high, low);
    ASSERT_EQ(d.sentTo(20, 1).size(), 1u);
    EXPECT_EQ(lastField(20, kRouteStatus, 24), 2);
    ASSERT_EQ(d.sentTo(20, 36).size(), 1u);
    EXPECT_EQ(d.last(20, 36)->bytes.size(), 28u);
    const auto& sent = d.platform.net.sent;
    // Counting back three from the end lands on the delivery only when two messages follow it; the
    // order of the status and the review is left open.
    EXPECT_EQ(sent[sent.size() - 3].type(), 1u) << "the delivery first";
}

TEST_F(DirectoryResume, AStoredDeliveryThatFailsItsChecksLeavesThePeerUnbound) {
    // Both copies of the seat's delivery claim build 44.
    for (std::string path :
         {delivery(ann), folder() + "/Host/Delivery/TurnSlot1/" +
                             delivery(ann).substr(delivery(ann).rfind('/') + 1)}) {
        // Both places are changed so that whichever copy is read carries the refused build; a copy
        // that does not exist is passed over.
        std::optional<std::string> bytes = fs.readAll(path);
        if (!bytes) continue;
        writeU32LE(reinterpret_cast<uint8_t*>(bytes->data()) + 4, 44);
        ASSERT_TRUE(fs.writeAll(path, *bytes));
    }
    const int again = fresh(20, 1001);
    open(20, high, low);
    EXPECT_EQ(d.sentTo(20, kUnavailable).size(), 1u);
    EXPECT_TRUE(d.sentTo(20, 1).empty());
    // The refusal must come before anything is recorded: the campaign and the account both remain
    // 0 for this peer.
    EXPECT_EQ(s.PeerCampaignHighAR[size_t(again)], 0u);
    EXPECT_EQ(s.PeerCampaignAccountAR[size_t(again)], 0);
    // A campaign that holds no seat of the account is refused the same way.
    const int cid = fresh(21, 1003);
    open(21, high, low);
    EXPECT_EQ(d.sentTo(21, kUnavailable).size(), 1u);
    EXPECT_EQ(s.PeerCampaignHighAR[size_t(cid)], 0u);
}

// A resuming profile: identity fields skipped, join 2, the campaign, cached round 0, no upload.
std::vector<uint8_t> resumeProfile(uint32_t h, uint32_t l) {
    return message(5, {1, 5, 6, 2, h, l, 0, 0, 3}, "Ann");
}

TEST_F(DirectoryResume, AResumingProfileBindsAndGetsTheSeatRouteAnswer) {
    const int again = fresh(20, 1001);
    d.deliver(20, resumeProfile(high, low));
    EXPECT_EQ(s.PeerCampaignHighAR[size_t(again)], high);
    EXPECT_EQ(d.sentTo(20, 10).size(), 1u) << "an older cached round";
    EXPECT_EQ(d.sentTo(20, 1).size(), 1u);
    // The binding refuses a bound peer: a second profile ends the connection.
    d.deliver(20, resumeProfile(high, low));
    // This is stricter than a resume open, where naming the bound campaign again is simply
    // ignored.
    EXPECT_TRUE(d.platform.net.closed.count(20));
    // So does a profile for a campaign without the account's seat.
    fresh(21, 1003);
    d.deliver(21, resumeProfile(high, low));
    // A resume open from the same account is answered with kUnavailable; a profile is answered by
    // closing the socket.
    EXPECT_TRUE(d.platform.net.closed.count(21));
}

}  // namespace
