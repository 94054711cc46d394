// The NPC round driver and its audit files: which seats a call plans, the refusals, the audit
// text's fixed lines, file naming and write failures, and the sliced job equal to the plain run.
#include "npc/npc_round_driver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "npc/npc_audit.h"
#include "npc_plan_world.h"

namespace {

using namespace npc_world;

// Runs the driver on a hosted game and reads the outcome back from the server's per-seat stores
// and from the audit files. Each test calls hosted() first and then bends that state to its case;
// tests that loop call it again for every case, because plans and audit names would otherwise
// carry over.
struct Driver : PlanWorld {
    // A line of five stars in a hosted running game with an open campaign: NPC seats 1, 2 and
    // 4 (homes 0, 4 and 2), human seat 3; every seat sees every star.
    void hosted() {
        // Each case starts from no plans at all.
        for (int p = 0; p < kMaxHumanPlayers; ++p) {
            // Clears every possible seat, not just those of the world about to be built, so
            // nothing from a larger earlier game remains.
            server.NPCPlanTurnAR[size_t(p)] = 0;
            server.NPCPlanAuditNameAR[size_t(p)].clear();
            server.NPCAuditPendingTextAR[size_t(p)].clear();
            server.NPCEvaluationTurnAR[size_t(p)] = 0;
            server.SubmittedAR[size_t(p)] = false;
            server.OrderCountAR[size_t(p)] = 0;
        }
        // 0 stands for no capture yet; tests compare against it to see whether a call captured
        // intel at all.
        c.RoundIntelTurn = 0;
        // Emptied so that a line found later was logged by the case at hand.
        platform.log_.lines.clear();
        build(5);
        // The arguments are race, identity kind (1 for a human), era and home star, the last
        // counted from 0.
        seat(5, 0, 1, 0);
        seat(6, 0, 1, 4);
        seat(12, 1);
        seat(7, 0, 1, 2);
        for (int s = 0; s + 1 < 5; ++s) link(s, s + 1);
        own(0, 1);
        own(4, 2);
        own(2, 4);
        ships(0, 1, FR1, 3);
        ships(4, 2, FR1, 2);
        ships(2, 4, DR1, 1);
        stand(0, SY);
        for (int p = 1; p <= w.PlayerCount; ++p) {
            // 40 is below the 50 that era 2 costs, which the audit's era line depends on.
            w.PlayerCreditsAR[size_t(p - 1)] = 40;
            for (int s = 0; s < 5; ++s) {
                see(p, {s});
                routesKnown(p, {s});
            }
        }
        // The planner refuses a seat whose rows the stores do not hold, as a later test shows by
        // sizing them for one seat.
        roundStoresSize(server, w.PlayerCount);
        scr_SaveInit(g);
        server.NetworkMode = 1;
        // The number grows with each call, so every hosted game has a campaign folder of its own
        // and its audit files start again at Plan1.
        ASSERT_TRUE(scr_SaveBeginCampaign(g, 20000 + ++campaigns, 77).run());
        server.SessionPhase = 1;
        // The name contains the audit's own field separator, which has to come out as %7C or the
        // line would gain a field.
        server.GalaxyName = "Rim|Way";
    }
    // True means that no NPC seat is left without a plan for this round, not that this call
    // planned something; with a small maxPlans it stays false until the last seat is done.
    bool prepare(int maxPlans = kNPCPlanAllSeats) { return scr_NPCPrepareRound(g, maxPlans).run(); }
    // Spells the path out independently of the driver, so a change of folder or file name shows up
    // as a missing file.
    std::string auditPath(int playerId, int attempt) const {
        return server.CampaignRoot + "/Host/NPCAudits/Turn" + std::to_string(w.TurnNumber) +
               "/NPC_" + std::to_string(playerId) + "_Plan" + std::to_string(attempt) + ".txt";
    }
    // A missing file reads as empty text, so a test that expects a count of 0 must first make sure
    // that there are lines at all.
    std::string audit(int playerId, int attempt) {
        return platform.files().readAll(auditPath(playerId, attempt)).value_or("");
    }
    // getline yields no empty entry after a final newline, so back() is the file's last written
    // line.
    static std::vector<std::string> lines(const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
    // Matches at the start of a line only. Callers end the head with the separator, which keeps
    // "PLAN|" from matching PLAN_MODE and "ORDER|" from matching ORDER_PURPOSE.
    static int count(const std::vector<std::string>& ls, const std::string& head) {
        int n = 0;
        for (const std::string& l : ls) n += l.rfind(head, 0) == 0;
        return n;
    }
    static std::string first(const std::vector<std::string>& ls, const std::string& head) {
        for (const std::string& l : ls)
            if (l.rfind(head, 0) == 0) return l;
        return "";
    }
    // A seat counts as planned when its stored turn is the current one, so plans of earlier rounds
    // drop out without being cleared. Ids are returned from 1.
    std::vector<int> plannedSeats() const {
        std::vector<int> out;
        for (int p = 0; p < w.PlayerCount; ++p)
            if (server.NPCPlanTurnAR[size_t(p)] == w.TurnNumber) out.push_back(p + 1);
        return out;
    }
};

TEST_F(Driver, RefusalsAndNothingToPlan) {
    struct Case {
        const char* what;
        void (*setup)(Driver&);
        bool result;
    };
    // The first three are refusals and answer false. The last two have nothing left to plan, which
    // counts as ready and answers true.
    const Case cases[] = {
        {"in the lobby", [](Driver& d) { d.server.SessionPhase = 0; }, false},
        {"round 0", [](Driver& d) { d.w.TurnNumber = 0; }, false},
        {"not hosting", [](Driver& d) { d.server.NetworkMode = 2; }, false},
        {"no NPC seats",
         [](Driver& d) {
             for (int p = 0; p < d.w.PlayerCount; ++p) d.server.PlayerIdentityKindAR[size_t(p)] = 1;
         },
         true},
        {"every NPC seat planned",
         [](Driver& d) {
             for (int p = 0; p < d.w.PlayerCount; ++p)
                 d.server.NPCPlanTurnAR[size_t(p)] = d.w.TurnNumber;
         },
         true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        hosted();
        k.setup(*this);
        // A marker that tells a refusal, which leaves the last error alone, from a successful
        // call, which clears it.
        server.NPCAuditLastError = "earlier";
        const std::vector<int> before = server.NPCPlanTurnAR;
        EXPECT_EQ(prepare(), k.result);
        if (k.result) {
            EXPECT_TRUE(scr_NPCPlansReady(g));
        }
        EXPECT_EQ(c.RoundIntelTurn, 0) << "no capture";
        EXPECT_EQ(server.NPCPlanTurnAR, before);
        // Not even the folder is created when no audit is due.
        EXPECT_FALSE(platform.files().dirExists(server.CampaignRoot + "/Host/NPCAudits"));
        EXPECT_EQ(server.NPCAuditLastError, k.result ? "" : "earlier");
    }
}

TEST_F(Driver, MaxPlansTakesTheLowestUnplannedSeatsFirst) {
    hosted();
    // False although seat 1 was planned: seats 2 and 4 are still waiting.
    EXPECT_FALSE(prepare(1));
    EXPECT_EQ(plannedSeats(), std::vector<int>{1});
    EXPECT_TRUE(server.SubmittedAR[0]);
    EXPECT_FALSE(server.SubmittedAR[1]);
    // Credits and era are kept with the plan as they stood when it was made.
    EXPECT_EQ(server.NPCPlanCreditsAR[0], 40);
    EXPECT_EQ(server.NPCPlanEraAR[0], 1);
    EXPECT_EQ(server.NPCEvaluationTurnAR[0], w.TurnNumber);
    // Indices count from 0 and the stored owner from 1: seat 1 saw seat 2 holding star 4.
    EXPECT_EQ(server.NPCEvaluationOwnerAR(0, 4), 2);
    EXPECT_EQ(server.NPCPlanAuditNameAR[0], "NPC_1_Plan1.txt");
    EXPECT_FALSE(prepare(1));
    EXPECT_EQ(plannedSeats(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(prepare(1));
    EXPECT_EQ(plannedSeats(), (std::vector<int>{1, 2, 4}));
    EXPECT_TRUE(scr_NPCPlansReady(g));
    EXPECT_FALSE(platform.files().exists(auditPath(3, 1))) << "a human seat";
    // The round advances: every plan has lapsed.
    ++w.TurnNumber;
    EXPECT_FALSE(scr_NPCPlansReady(g));
}

TEST_F(Driver, AuditOfAPlannedSeat) {
    hosted();
    // Seat 1 has never heard of star 4.
    server.PlayerKnownStarAR(0, 4) = false;
    // hosted() let every seat see every star and know its routes, so all three facts have to go.
    // In the file, which numbers stars from 1, this is star 5.
    server.PlayerCurrentIntelAR(0, 4) = false;
    server.PlayerKnownConnectionsAR(0, 4) = false;
    ASSERT_TRUE(prepare());
    const std::vector<std::string> ls = lines(audit(1, 1));
    ASSERT_GT(ls.size(), 30u);
    EXPECT_EQ(ls[0], "HALVEX_NPC_AUDIT|1");
    EXPECT_EQ(ls[1], "AUTHORITY|AUDIT_ONLY|NEVER_GAMEPLAY_INPUT");
    EXPECT_EQ(ls[2], "RULESET|NPC_RULES_1_12_LOGIC_V6");
    EXPECT_EQ(first(ls, "CAMPAIGN|"), "CAMPAIGN|" + std::to_string(server.CampaignIDHigh) + "|" +
                                          std::to_string(server.CampaignIDLow) + "|Rim%7CWay");
    EXPECT_NE(first(ls, "RECORDED|").find("%7C"), std::string::npos);
    EXPECT_EQ(first(ls, "PLAN_MODE|"), "PLAN_MODE|PRIORITIES");
    EXPECT_EQ(first(ls, "NPC_EFFECT|"), "NPC_EFFECT|AUTO_ERA_AFTER_PURCHASES|0|50")
        << "40 credits do not pay era 2";
    // Stars, ship types and structure types. The same numbers return below as 5 STAR lines, 22
    // SHIPTYPE lines and 9 STRUCTURE_FACT lines for one star.
    EXPECT_EQ(first(ls, "COUNTS|"), "COUNTS|5|22|9");
    EXPECT_EQ(count(ls, "STAR|"), 5);
    EXPECT_EQ(count(ls, "EVALUATION|"), 5);
    EXPECT_EQ(count(ls, "LINK|"), 6);
    // The unknown star: no map line, but its observation, facts, star line (owners unseen)
    // and evaluation (powers unknown).
    EXPECT_EQ(count(ls, "MAP|5|"), 0);
    EXPECT_EQ(count(ls, "MAP|"), 4);
    EXPECT_EQ(count(ls, "OBSERVATION|5|"), 1);
    EXPECT_EQ(count(ls, "FRESH_SHIPS|5|"), 1);
    EXPECT_EQ(count(ls, "STRUCTURE_FACT|5|"), 9);
    EXPECT_EQ(first(ls, "STAR|5|").rfind("STAR|5|0|0|0|-1|-1|", 0), 0u) << first(ls, "STAR|5|");
    EXPECT_EQ(first(ls, "EVALUATION|5|").rfind("EVALUATION|5|-1|-1|", 0), 0u)
        << first(ls, "EVALUATION|5|");
    EXPECT_EQ(count(ls, "COMBAT_REPORT|"), 0);
    EXPECT_EQ(count(ls, "SHIPTYPE|"), 22);
    // From the first point to the end of the line: the point and eight decimals make 9 characters,
    // and the fields after the cost take 12 more. One decimal more or less changes the sum.
    EXPECT_EQ(first(ls, "SHIPTYPE|").size() - first(ls, "SHIPTYPE|").find('.'), 9u + 12)
        << "true cost with eight decimals: " << first(ls, "SHIPTYPE|");
    EXPECT_EQ(count(ls, "SNAPSHOT_END"), 1);
    const int rows = server.OrderCountAR[0];
    ASSERT_GT(rows, 0);
    EXPECT_EQ(first(ls, "PLAN|").rfind("PLAN|1|" + std::to_string(rows) + "|", 0), 0u);
    EXPECT_EQ(count(ls, "PLANNER_LIMIT|ATTACK_BUNDLE_SEARCH|20000|"), 1);
    EXPECT_EQ(count(ls, "ORDER|"), rows);
    EXPECT_EQ(count(ls, "ORDER_PURPOSE|"), rows);
    EXPECT_EQ(count(ls, "RECON|"), 5);
    EXPECT_EQ(count(ls, "PROJECTED|"), 1);
    // The closing line repeats the row count, so it agrees with the ORDER lines counted above.
    EXPECT_EQ(ls.back(), "END|" + std::to_string(rows));
    // Each order line is the row's 23 numbers after its sequence number.
    const std::string order = first(ls, "ORDER|");
    // One separator before the sequence number and one before each of the 23 values make 24.
    EXPECT_EQ(std::count(order.begin(), order.end(), '|'), 24);
}

// Fields longer than a line gathers at once go in whole: a galaxy name of hundreds of
// characters, and a true cost whose fixed-point text runs to over three hundred digits.
TEST_F(Driver, LongAuditFieldsStayWhole) {
    hosted();
    // The separator comes last, so the test also covers escaping at the far end of a long field.
    server.GalaxyName = std::string(400, 'x') + "|";
    w.ShipTrueCostAR[0] = 1e300;
    ASSERT_TRUE(prepare());
    const std::vector<std::string> ls = lines(audit(1, 1));
    const std::string campaign = first(ls, "CAMPAIGN|");
    // The escaped separator is no longer a bar, so the last bar in the line is the one in front of
    // the name.
    EXPECT_EQ(campaign.substr(campaign.rfind('|') + 1), std::string(400, 'x') + "%7C");
    // 1e300 prints as 301 digits, a point and 8 decimals, 310 characters in all, which fits with
    // room for the terminator.
    std::vector<char> cost(400);
    std::snprintf(cost.data(), cost.size(), "%.8f", 1e300);
    const std::string ship = first(ls, "SHIPTYPE|");
    // The bars on both sides make a shortened or split number fail to match.
    EXPECT_NE(ship.find(std::string("|") + cost.data() + "|"), std::string::npos) << ship;
}

TEST_F(Driver, ARefusedPlanStillLeavesItsAuditAndANextAttemptItsOwn) {
    hosted();
    // The stores hold seat 1's rows only: the planner refuses seats 2 and 4.
    roundStoresSize(server, 1);
    EXPECT_FALSE(prepare());
    EXPECT_EQ(plannedSeats(), std::vector<int>{1});
    EXPECT_FALSE(server.SubmittedAR[1]);
    const std::vector<std::string> ls = lines(audit(2, 1));
    ASSERT_FALSE(ls.empty());
    // Refused, no rows, and the seat's 40 credits as they were.
    EXPECT_EQ(first(ls, "PLAN|"), "PLAN|0|0|40|0");
    EXPECT_EQ(count(ls, "PLANNER_LIMIT|"), 0);
    EXPECT_EQ(count(ls, "ORDER|"), 0);
    EXPECT_EQ(count(ls, "RECON|"), 0);
    EXPECT_EQ(ls.back(), "END|0");
    // The file name is recorded even though the seat has no plan; the name belongs to the attempt.
    EXPECT_EQ(server.NPCPlanAuditNameAR[1], "NPC_2_Plan1.txt");

    // The next call plans them again from a fresh capture, beside the first files; a ".tmp"
    // left by a failed write is never taken over.
    roundStoresSize(server, w.PlayerCount);
    // Seat 4 used Plan1 in the first call, so Plan2 would be next; the leftover makes it move on
    // to Plan3, while seat 2 takes Plan2.
    ASSERT_TRUE(platform.files().writeAll(auditPath(4, 2) + ".tmp", "left over"));
    EXPECT_TRUE(prepare());
    EXPECT_EQ(server.NPCPlanAuditNameAR[1], "NPC_2_Plan2.txt");
    EXPECT_EQ(server.NPCPlanAuditNameAR[3], "NPC_4_Plan3.txt");
    EXPECT_EQ(first(lines(audit(2, 2)), "PLAN|").rfind("PLAN|1|", 0), 0u);
    EXPECT_FALSE(platform.files().exists(auditPath(1, 2))) << "seat 1 was planned already";
}

TEST_F(Driver, EraEffectLine) {
    struct Case {
        int era, credits;
        const char* line;
    };
    // The last two fields are the era that will be reached, or 0, and its price. 40 credits miss
    // the 50 for era 2, exactly 50 reach it, and era 5 has no next era, so both fields are 0.
    const Case cases[] = {
        {1, 40, "NPC_EFFECT|AUTO_ERA_AFTER_PURCHASES|0|50"},
        {1, 50, "NPC_EFFECT|AUTO_ERA_AFTER_PURCHASES|2|50"},
        {4, 500, "NPC_EFFECT|AUTO_ERA_AFTER_PURCHASES|5|150"},
        {5, 500, "NPC_EFFECT|AUTO_ERA_AFTER_PURCHASES|0|0"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        hosted();
        w.PlayerEraAR[0] = k.era;
        w.PlayerCreditsAR[0] = k.credits;
        EXPECT_TRUE(prepare());
        EXPECT_EQ(first(lines(audit(1, 1)), "NPC_EFFECT|"), k.line);
        // The line only announces the change: the plan is stored under the era the seat still has.
        EXPECT_EQ(server.NPCPlanEraAR[0], k.era);
    }
}

// The audit is for people: a write that fails keeps the plan and its text pending, and a later
// call, also one that plans nothing, writes it. As a job the flush and rename run on a worker
// thread; a failure there is reported as plainly.
TEST_F(Driver, AuditWriteFailures) {
    struct Case {
        const char* what;
        FileStep step;  // None: storage not ready
        // A function and not a text, because the path in the message contains the campaign folder,
        // which is new for each case.
        std::string (*reason)(Driver&);
    };
    const Case cases[] = {
        {"storage not ready", FileStep::None,
         [](Driver&) { return std::string("Host save storage is unavailable."); }},
        {"temporary not opened", FileStep::OpenTemp,
         [](Driver& d) { return "Could not open " + d.auditPath(1, 1) + ".tmp"; }},
        {"write fails", FileStep::WriteTemp,
         [](Driver& d) { return "Could not finalize " + d.auditPath(1, 1); }},
        {"flush fails", FileStep::FlushTemp,
         [](Driver& d) { return "Could not finalize " + d.auditPath(1, 1); }},
        {"rename fails", FileStep::RenameTemp,
         [](Driver& d) { return "Could not finalize " + d.auditPath(1, 1); }},
    };
    for (const bool sliced : {false, true}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.what) + (sliced ? " (job)" : " (plain)"));
            hosted();
            // Leaves seat 1 as the one NPC seat, so one file is written and the last error can
            // come from no other seat.
            for (int p = 1; p < w.PlayerCount; ++p) server.PlayerIdentityKindAR[size_t(p)] = 1;
            if (k.step == FileStep::None)
                server.SaveReady = false;
            else
                platform.files_.failReplaceStepAlways(k.step);
            // The failure lasts until clearFailures, so trying again within the same call cannot
            // hide it.
            bool ready = false;
            if (sliced) {
                scr_ServerWorkRegisterAll(g);
                platform.clock_.setTimerStepUs(500);
                const WorkValue r = runJob("scr_NPCPrepareRound", {225.0, false});
                // A job may end with another kind of value; that counts as not ready instead of
                // throwing from std::get.
                ready = std::holds_alternative<bool>(r) && std::get<bool>(r);
                // Stopped again because the retry below is a plain call on the same clock.
                platform.clock_.setTimerStepUs(0);
            } else {
                ready = prepare();
            }
            EXPECT_TRUE(ready) << "the plan stands";
            EXPECT_EQ(server.NPCAuditLastError, k.reason(*this));
            EXPECT_FALSE(server.NPCAuditPendingTextAR[0].empty());
            EXPECT_EQ(server.NPCPlanAuditNameAR[0], "");
            // With storage unavailable no file is attempted, so there is neither a log line nor a
            // temporary to look for.
            if (k.step != FileStep::None) {
                EXPECT_FALSE(platform.log_.lines.empty()) << "the detail goes to the debug log";
                EXPECT_FALSE(platform.files().entryExists(auditPath(1, 1) + ".tmp"));
            }
            platform.files_.clearFailures();
            server.SaveReady = true;
            const int captured = c.RoundIntelTurn;
            // A value no round has: a capture in the next call would replace it.
            c.RoundIntelTurn = -1;
            EXPECT_TRUE(prepare());
            EXPECT_EQ(c.RoundIntelTurn, -1) << "nothing to plan: no capture";
            EXPECT_EQ(server.NPCAuditLastError, "");
            // The failed attempt did not use up its number, so the retry still writes Plan1.
            EXPECT_EQ(server.NPCPlanAuditNameAR[0], "NPC_1_Plan1.txt");
            EXPECT_TRUE(server.NPCAuditPendingTextAR[0].empty());
            EXPECT_EQ(lines(audit(1, 1)).front(), "HALVEX_NPC_AUDIT|1");
            c.RoundIntelTurn = captured;
        }
    }
}

TEST(NPCAuditName, OnlyTheDriversOwnNames) {
    struct Case {
        const char* name;
        int player;
        bool valid;
    };
    // Each seat and attempt has exactly one accepted spelling: no leading zeros, attempts from 1
    // to 1000000, nothing before or after. The seat in the name must also be the seat asked about,
    // so seat 3 cannot claim seat 2's file.
    const Case cases[] = {
        {"NPC_2_Plan1.txt", 2, true},        {"NPC_225_Plan1000000.txt", 225, true},
        {"NPC_2_Plan1.txt", 3, false},       {"NPC_2_Plan0.txt", 2, false},
        {"NPC_2_Plan01.txt", 2, false},      {"NPC_02_Plan1.txt", 2, false},
        {"NPC_2_Plan1000001.txt", 2, false}, {"NPC_2|a.txt", 2, false},
        {"../NPC_2_Plan1.txt", 2, false},    {"NPC_2_Plan1.txt/..", 2, false},
        {"NPC_2_Plan1.txt.tmp", 2, false},   {"", 2, false},
        {"NPC_2_Plan_1.txt", 2, false},      {"NPC__Plan1.txt", 2, false},
    };
    for (const Case& k : cases) EXPECT_EQ(npcAuditNameValid(k.name, k.player), k.valid) << k.name;
}

TEST_F(Driver, AStoredNameOfAnotherFormIsDropped) {
    hosted();
    ASSERT_TRUE(prepare());
    server.NPCPlanAuditNameAR[1] = "../../x.txt";
    // Every seat is planned already, yet the call still checks the stored names; seat 2's is
    // emptied and seat 1's, which has the right form, stays.
    EXPECT_TRUE(prepare());
    EXPECT_EQ(server.NPCPlanAuditNameAR[1], "");
    EXPECT_EQ(server.NPCPlanAuditNameAR[0], "NPC_1_Plan1.txt");
}

// Planning every seat as a job in many slices gives exactly the plans and files of the plain
// run (the same manual clock stamps both).
TEST_F(Driver, SlicedJobPlansAsThePlainRun) {
    // Copies of what a run left behind, needed because hosted() resets the stores before the
    // second run.
    struct Outcome {
        std::vector<OrderRow> rows;
        std::vector<int> plans, counts;
        std::map<std::string, std::string> files;
    };
    auto run = [this](bool sliced) {
        hosted();
        bool ready = false;
        if (sliced) {
            scr_ServerWorkRegisterAll(g);
            platform.clock_.setTimerStepUs(500);
            // 225 is more than the three NPC seats, so the limit does not cut the job short.
            const WorkValue r = runSliced("scr_NPCPrepareRound", {225.0, false});
            ready = std::holds_alternative<bool>(r) && std::get<bool>(r);
        } else {
            ready = prepare();
        }
        EXPECT_TRUE(ready);
        Outcome o;
        o.rows = server.NetworkOrderAR;
        o.plans = server.NPCPlanTurnAR;
        o.counts = server.OrderCountAR;
        for (int p : {1, 2, 4}) o.files[auditPath(p, 1)] = audit(p, 1);
        return o;
    };
    // The plain run goes first: the sliced one leaves the timer step at 500, and hosted() does not
    // set it back.
    const Outcome plain = run(false);
    const Outcome sliced = run(true);
    EXPECT_EQ(plain.rows, sliced.rows);
    EXPECT_EQ(plain.plans, sliced.plans);
    EXPECT_EQ(plain.counts, sliced.counts);
    // The loop at the end tests only one of its two iterators, so it needs maps of equal size.
    ASSERT_EQ(plain.files.size(), sliced.files.size());
    // Two missing files would both read as empty and compare equal, so the plain texts must have
    // content.
    for (const auto& [path, text] : plain.files) EXPECT_FALSE(text.empty()) << path;
    // Each run had a campaign of its own; the text differs only in its campaign line.
    auto withoutCampaign = [](const std::string& text) {
        std::string out;
        for (const std::string& l : lines(text))
            if (l.rfind("CAMPAIGN|", 0) != 0) out += l + "\n";
        return out;
    };
    // The keys differ in their campaign folder, so the maps are walked side by side rather than
    // looked up; within each map the paths sort by seat, which pairs the same seats.
    auto p = plain.files.begin();
    auto s = sliced.files.begin();
    for (; p != plain.files.end(); ++p, ++s)
        EXPECT_EQ(withoutCampaign(p->second), withoutCampaign(s->second));
}

}  // namespace
