// The kind table's starters: how a job rebuilds each operation's call from its frame arguments.
// Every subsystem's resumable operations are registered here, so no lower layer needs the job.
#include <algorithm>

#include "directory/campaign_requests.h"
#include "directory/directory_host.h"
#include "game.h"
#include "host/background_processing.h"
#include "host/galaxy_startup.h"
#include "host/new_campaign.h"
#include "host/order_acceptance.h"
#include "host/player_resolution.h"
#include "host/round_driver.h"
#include "host/round_publication.h"
#include "host/seat_release.h"
#include "host/server_work.h"
#include "host/snapshot_writer.h"
#include "host/submission_queue.h"
#include "host/turn_resolution.h"
#include "npc/npc_attack_bundle.h"
#include "npc/npc_audit.h"
#include "npc/npc_combat_intel.h"
#include "npc/npc_perception.h"
#include "npc/npc_planner.h"
#include "npc/npc_purchase_rules.h"
#include "npc/npc_recon.h"
#include "npc/npc_recovery.h"
#include "npc/npc_round_driver.h"
#include "npc/npc_threat.h"
#include "sim/combat_deck.h"
#include "sim/fleet_battle.h"
#include "sim/fleet_damage.h"
#include "sim/intel.h"
#include "sim/move_orders.h"
#include "sim/purchases.h"
#include "sim/star_claims.h"
#include "storage/data_root.h"
#include "storage/master_checkpoint_loader.h"
#include "storage/master_checkpoint_writer.h"
#include "storage/seat_files.h"

namespace {

// Short forms for the table below: each takes the zero-based position of an argument and the value
// to use when the frame carries fewer arguments. The number comes back as a double, with no
// rounding or range limit added here, so entries that need a fraction or a large unsigned value
// use this one.
double num(const WorkArgs& a, size_t i, double fallback) {
    return scr_ServerWorkArgNumber(a, i, fallback);
}

// Reads a number as a 32-bit int. The fallback serves two cases, an argument that is missing and
// one that is NaN, so the result is an int for whatever number the frame holds.
int whole(const WorkArgs& a, size_t i, int fallback) {
    // A double holds every 32-bit int exactly, so the fallback survives the trip through num
    // unchanged.
    const double v = num(a, i, fallback);
    // NaN is the only value that differs from itself. It has to be caught before the clamp, which
    // would hand it on, and converting NaN to int is undefined.
    if (!(v == v)) return fallback;
    // Clamping comes before the cast because converting a double outside the int range is
    // undefined. The cast then drops the fraction towards zero: 2.9 gives 2, -2.9 gives -2, and
    // 1e12 gives 2147483647.
    return static_cast<int>(std::clamp(v, -2147483648.0, 2147483647.0));
}

// There is no common default for flags: entries below pass true or false by position, so the
// fallback must match the operation being started.
bool flag(const WorkArgs& a, size_t i, bool fallback) {
    return scr_ServerWorkArgBool(a, i, fallback);
}

// Takes no fallback, unlike its neighbours: every missing text argument in the table reads as the
// empty string.
std::string text(const WorkArgs& a, size_t i) {
    return scr_ServerWorkArgText(a, i, "");
}

// Pairs an operation with the lambda that starts it. The name must be one from
// ServerWorkKindNames, since scr_ServerWorkRegister returns false for others. It points to a
// string literal, so it stays valid after the vector holding the entry is gone.
struct KindEntry {
    const char* name;
    ServerWorkStarter start;
};

// A kind whose operation takes rows or records that cannot travel as frame arguments (the
// combat orders, the group plan, a volley's side) is only ever called by another operation, so
// it has no starter: a job never begins with it.
std::vector<KindEntry> kindEntries() {
    // Entries are found by name, so their order here carries no meaning. The positions inside each
    // lambda do: they must agree with the order in which the job's beginner filled WorkArgs.
    // Building the table runs no operation; a lambda's body runs only when its starter is called.
    return {
        {"scr_SaveLoadMaster", serverWorkStarter([](Game& g, const WorkArgs& a) {
             return scr_SaveLoadMaster(g, text(a, 0));
         })},
        {"scr_SaveMaster", serverWorkStarter([](Game& g, const WorkArgs& a) {
             return scr_SaveMaster(g, text(a, 0));
         })},
        {"scr_SaveBeginCampaign", serverWorkStarter([](Game& g, const WorkArgs& a) {
             // Both values go through num, so they reach the call without being truncated or
             // limited to the int range by this table.
             return scr_SaveBeginCampaign(g, num(a, 0, 0), num(a, 1, 0));
         })},
        {"scr_CaptureRoundIntel",
         serverWorkStarter([](Game& g, const WorkArgs&) { return scr_CaptureRoundIntel(g); })},
        {"scr_NPCCombatIntelInit",
         serverWorkStarter([](Game& g, const WorkArgs&) { return scr_NPCCombatIntelInit(g); })},
        {"scr_NPCCombatIntelApply",
         serverWorkStarter([](Game& g, const WorkArgs&) { return scr_NPCCombatIntelApply(g); })},
        {"scr_NPCCombatIntelSave",
         serverWorkStarter([](Game& g, const WorkArgs&) { return scr_NPCCombatIntelSave(g); })},
        {"scr_NPCCapturePerception", serverWorkStarter([](Game& g, const WorkArgs& a) {
             return scr_NPCCapturePerception(g, whole(a, 0, 0));
         })},
        {"scr_NPCCrawlPower",
         serverWorkStarter([](Game& g, const WorkArgs&) { return scr_NPCCrawlPower(g); })},
        {"scr_NPCCrawlReachability",
         serverWorkStarter([](Game& g, const WorkArgs&) { return scr_NPCCrawlReachability(g); })},
        {"scr_NPCPurchaseReserveRows", serverWorkStarter([](Game& g, const WorkArgs& a) {
             return scr_NPCPurchaseReserveRows(g, whole(a, 0, 0));
         })},
        {"scr_NPCPhase2Plan", serverWorkStarter([](Game& g, const WorkArgs& a) {
             // Defaults differ by position. A frame holding only 3 calls the operation with 3 and
             // -1, not 3 and 0.
             return scr_NPCPhase2Plan(g, whole(a, 0, 0), whole(a, 1, -1));
         })},
        {"scr_NPCSelectAttackBundle", serverWorkStarter([](Game& g, const WorkArgs& a) {
             // Positions 2 and 3 keep their fractions while the others become ints. Arguments 4,
             // 7, 2.5 and 1.5 give the call 4, 7, 2.5, 1.5 and 0, the last one by default.
             return scr_NPCSelectAttackBundle(g, whole(a, 0, -1), whole(a, 1, -1), num(a, 2, 0),
                                              num(a, 3, 0), whole(a, 4, 0));
         })},
        {"scr_NPCSelectNormalAttack", serverWorkStarter([](Game& g, const WorkArgs& a) {
             return scr_NPCSelectNormalAttack(g, whole(a, 0, -1), num(a, 1, 0), whole(a, 2, 0));
         })},
        {"scr_NPCReconPlan", serverWorkStarter([](Game& g, const WorkArgs& a) {
             return scr_NPCReconPlan(g, whole(a, 0, 0), whole(a, 1, 0), whole(a, 2, 0));
         })},
        {"scr_NPCReconSupply", serverWorkStarter([](Game& g, const WorkArgs& a) {
             return scr_NPCReconSupply(g, whole(a, 0, -1), whole(a, 1, 0));
         })},
        {"scr_NPCReconDistances", serverWorkStarter([](Game& g, const WorkArgs& a) {
             return scr_NPCReconDistances(g, whole(a, 0, -1));
         })},
        {"scr_NPCRecoveryPlan", serverWorkStarter([](Game& g, const WorkArgs& a) {
             // The third argument defaults to 1, so a frame without arguments gives 0, 0 and 1.
             return scr_NPCRecoveryPlan(g, whole(a, 0, 0), whole(a, 1, 0), whole(a, 2, 1));
         })},
        {"scr_NPCRecoveryBundle", serverWorkStarter([](Game& g, const WorkArgs& a) {
             return scr_NPCRecoveryBundle(g, whole(a, 0, -1), num(a, 1, 0), whole(a, 2, 0));
         })},
        {"scr_NetworkResolveTurn",
         serverWorkStarter([](Game& g, const WorkArgs&) { return scr_NetworkResolveTurn(g); })},
        {"scr_NetworkResolvePlayer", serverWorkStarter([](Game& g, const WorkArgs& a) {
             // The default turn is read from the world state when the starter runs, not when the
             // arguments were put together. A NaN turn also falls back to it, through whole.
             return scr_NetworkResolvePlayer(g, whole(a, 0, -1),
                                             whole(a, 1, g.WorldState.TurnNumber));
         })},
        {"scr_ResolveFleetCombat", serverWorkStarter([](Game& g, const WorkArgs& a) {
             return scr_ResolveFleetCombat(g, whole(a, 0, -1), whole(a, 1, 0));
         })},
        {"scr_CombatVolley", serverWorkStarter([](Game& g, const WorkArgs& a) {
             // The flag defaults to true: a frame holding 5, 2 and 1 calls the operation with 5,
             // 2, 1 and true.
             return scr_CombatVolley(g, whole(a, 0, 0), whole(a, 1, 0), whole(a, 2, 0),
                                     flag(a, 3, true));
         })},
        {"scr_ApplyFleetDamage", serverWorkStarter([](Game& g, const WorkArgs& a) {
             return scr_ApplyFleetDamage(g, whole(a, 0, 0));
         })},
        {"scr_NetworkPublishRound", serverWorkStarter([](Game& g, const WorkArgs& a) {
             return scr_NetworkPublishRound(g, flag(a, 0, true));
         })},
        {"scr_NetworkGenerate",
         serverWorkStarter([](Game& g, const WorkArgs&) { return scr_NetworkGenerate(g); })},
        {"scr_UpdatePlayerIntel",
         serverWorkStarter([](Game& g, const WorkArgs&) { return scr_UpdatePlayerIntel(g); })},
        {"scr_ImportCurrentInbox", serverWorkStarter([](Game& g, const WorkArgs& a) {
             return scr_ImportCurrentInbox(g, flag(a, 0, false));
         })},
        {"scr_NetworkAutoPassExpired",
         serverWorkStarter([](Game& g, const WorkArgs&) { return scr_NetworkAutoPassExpired(g); })},
        {"scr_NetworkAcceptTurn", serverWorkStarter([](Game& g, const WorkArgs& a) {
             // The message bytes travel as a text argument. They are held in a named string
             // because begin and end must come from the same object; two calls to text would give
             // iterators into two different temporaries.
             const std::string bytes = text(a, 1);
             // The vector is built from the string's full range, so zero bytes inside the message
             // are kept and do not end it early.
             return scr_NetworkAcceptTurn(g, whole(a, 0, 0),
                                          std::vector<uint8_t>(bytes.begin(), bytes.end()));
         })},
        {"scr_SavePlayerDeliveries",
         serverWorkStarter([](Game& g, const WorkArgs&) { return scr_SavePlayerDeliveries(g); })},
        {"scr_SavePlayerLogs",
         serverWorkStarter([](Game& g, const WorkArgs&) { return scr_SavePlayerLogs(g); })},
        {"scr_NetworkSnapshot", serverWorkStarter([](Game& g, const WorkArgs& a) {
             return scr_NetworkSnapshot(g, whole(a, 0, -1));
         })},
        {"scr_DiscoverStar", serverWorkStarter([](Game& g, const WorkArgs& a) {
             return scr_DiscoverStar(g, whole(a, 0, 0), whole(a, 1, -1));
         })},
        {"scr_ResolveMove", serverWorkStarter([](Game& g, const WorkArgs& a) {
             // The route travels as text and is turned back into its own type here. The two flags
             // after it have opposite defaults, false at position 6 and true at position 7, so a
             // frame that stops after the route gets false, true and 0.
             return scr_ResolveMove(g, num(a, 0, 0), num(a, 1, 0), num(a, 2, 0), num(a, 3, 0),
                                    num(a, 4, 0), moveRouteFromText(text(a, 5)), flag(a, 6, false),
                                    flag(a, 7, true), num(a, 8, 0));
         })},
        {"scr_ResolvePurchase", serverWorkStarter([](Game& g, const WorkArgs& a) {
             // Only the last position has a default other than 0: a frame with five arguments is
             // resolved with kPayCredits.
             return scr_ResolvePurchase(g, num(a, 0, 0), num(a, 1, 0), num(a, 2, 0), num(a, 3, 0),
                                        num(a, 4, 0), num(a, 5, kPayCredits));
         })},
        {"scr_NetworkCancelSubmission", serverWorkStarter([](Game& g, const WorkArgs& a) {
             // The two unsigned values use num because whole would cap them at 2147483647, turning
             // 3000000000 into that limit. A double represents every value from 0 to 4294967295
             // exactly, so none of their bits are lost on the way.
             return scr_NetworkCancelSubmission(g, whole(a, 0, 0), uint32_t(num(a, 1, 0)),
                                                uint32_t(num(a, 2, 0)), whole(a, 3, -1));
         })},
        {"scr_ShuffleTurnOrder",
         serverWorkStarter([](Game& g, const WorkArgs&) { return scr_ShuffleTurnOrder(g); })},
        {"scr_CombatShuffle",
         serverWorkStarter([](Game& g, const WorkArgs&) { return scr_CombatShuffle(g); })},
        {"scr_NPCPrepareRound", serverWorkStarter([](Game& g, const WorkArgs& a) {
             // With no arguments the call receives kNPCPlanAllSeats and false; a frame that names
             // a number at position 0 replaces the first.
             return scr_NPCPrepareRound(g, whole(a, 0, kNPCPlanAllSeats), flag(a, 1, false));
         })},
        {"scr_NPCSnapshotAudit",
         serverWorkStarter([](Game& g, const WorkArgs&) { return scr_NPCSnapshotAudit(g); })},
        {"scr_NPCOrdersAudit", serverWorkStarter([](Game& g, const WorkArgs& a) {
             return scr_NPCOrdersAudit(g, flag(a, 0, false));
         })},
        {"scr_NPCWriteAudit", serverWorkStarter([](Game& g, const WorkArgs& a) {
             return scr_NPCWriteAudit(g, whole(a, 0, -1));
         })},
        {"scr_ProcessOneInboxCampaign", serverWorkStarter([](Game& g, const WorkArgs& a) {
             return scr_ProcessOneInboxCampaign(g, num(a, 0, 0), num(a, 1, 0));
         })},
        {"scr_ServerReleaseControl", serverWorkStarter([](Game& g, const WorkArgs& a) {
             // Two unsigned pairs are read here, at positions 1 and 2 and at 5 and 6. They go
             // through num for the same reason as in the cancel entry above. Position 3 defaults
             // to -1, while its neighbour at position 4 defaults to 0.
             return scr_ServerReleaseControl(
                 g, whole(a, 0, 0), uint32_t(num(a, 1, 0)), uint32_t(num(a, 2, 0)), whole(a, 3, -1),
                 whole(a, 4, 0), uint32_t(num(a, 5, 0)), uint32_t(num(a, 6, 0)));
         })},
        {"scr_ServerDirectoryAcceptTurn", serverWorkStarter([](Game& g, const WorkArgs& a) {
             const std::string bytes = text(a, 1);
             // The stated size is held within the bytes that arrived, so the operation is never
             // told of more than the vector contains. With 10 bytes, a size of 64 becomes 10 and
             // -5 becomes 0. A missing size gives 0 even when bytes are present.
             const double size = std::clamp(num(a, 2, 0), 0.0, double(bytes.size()));
             return scr_ServerDirectoryAcceptTurn(g, whole(a, 0, -1),
                                                  std::vector<uint8_t>(bytes.begin(), bytes.end()),
                                                  size_t(size));
         })},
        {"scr_ServerDirectoryCancelSubmission", serverWorkStarter([](Game& g, const WorkArgs& a) {
             // The defaults are the reverse of scr_NetworkCancelSubmission's: here the first
             // argument falls back to -1 and the last to 0. Copying one entry's defaults to the
             // other would change what a short frame means.
             return scr_ServerDirectoryCancelSubmission(g, whole(a, 0, -1), uint32_t(num(a, 1, 0)),
                                                        uint32_t(num(a, 2, 0)), whole(a, 3, 0));
         })},
        {"scr_ServerDirectoryReleaseControl", serverWorkStarter([](Game& g, const WorkArgs& a) {
             return scr_ServerDirectoryReleaseControl(g, whole(a, 0, -1), uint32_t(num(a, 1, 0)),
                                                      uint32_t(num(a, 2, 0)), whole(a, 3, 0));
         })},
    };
}

}  // namespace

// Fills the registry in two steps: the table's starters by name, then the registrations that the
// subsystems keep in their own functions. Starters must be in place before a job of their kind can
// begin.
void scr_ServerWorkRegisterAll(Game& g) {
    // The temporary vector lives until the loop ends. The reference is non-const so that each
    // starter can be moved out instead of copied; the emptied entries are then discarded with the
    // vector, and a later call builds a fresh table.
    for (KindEntry& e : kindEntries()) scr_ServerWorkRegister(g, e.name, std::move(e.start));
    // The table above supplies starters only, so anything else this function adds to the registry,
    // such as what happens at a job's end, has to come from these four calls.
    registerGalaxyStartupWork(g);
    registerSeatReleaseFinish(g);
    registerDirectoryWork(g);
    registerSubmissionWork(g);
}
