/*
 * Saves the result rows of a past round as a text file and loads saved rounds back into the same
 * rows. Both ways of saving share one collector, which builds the whole text in memory before
 * anything is written, at once or in slices. Loading gathers the rounds found in the seat's own
 * folder and in the host's logs, picks the nearest in the asked direction and parses it line by
 * line. A line starts with its tag, and lines that add to a result row are skipped unless that row
 * was read before them.
 */
#include "client/turn_report.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "client/client_files.h"
#include "client/client_panels.h"
#include "client/orders_report.h"
#include "client/result_log_groups.h"
#include "client/result_rows.h"
#include "client/turn_report_texts.h"
#include "game.h"
#include "storage/data_root.h"
#include "storage/replace_in_pieces.h"
#include "storage/save_codec.h"
#include "text/text.h"

namespace {

std::string num(int64_t v) {
    return std::to_string(v);
}

// The kind marker a report stores in place of the host's result code.
int kindMarker(int kind) {
    // The markers are picked to fall in the code ranges readReport sorts by: 32 reads back as
    // combat, 18 as purchase, 25 as design and 0 as move. A kind folded into 0 here is still
    // restored, since the REPORTMETA line carries it as it is.
    switch (kind) {
        case kResultKindCombat:
            return 32;
        case kResultKindPurchase:
            return 18;
        case kResultKindDesign:
            return 25;
        default:
            return 0;
    }
}

std::string hostLogName(Game& g, const std::string& stem) {
    const obj_ClientController& c = g.ClientController;
    return saveCampaignFolderName(c.CampaignIDHigh, c.CampaignIDLow) + "_" + stem + ".hxl";
}

std::string hostLogRoot(Game& g) {
    const obj_ClientController& c = g.ClientController;
    const std::string& saveRoot = g.ServerController.SaveRoot;
    // Without a save root the result is empty, which collectRounds takes as no rounds to find.
    if (saveRoot.empty()) return {};
    return pathJoin(pathJoin(saveRoot, saveCampaignFolderName(c.CampaignIDHigh, c.CampaignIDLow)),
                    "PlayerLogs");
}

// Empties one row slot, so a row the file leaves out never shows an older round's fields.
void clearRow(obj_ClientController& c, int r) {
    const size_t i = size_t(r);
    c.ResultSourceAR[i] = c.ResultTargetAR[i] = c.ResultQuantityAR[i] = c.ResultArrivalAR[i] = 0;
    c.ResultKindAR[i] = c.ResultPurchaseCostAR[i] = 0;
    c.ResultCombatAttackerTypeAR[i] = c.ResultCombatAttackerStartAR[i] = 0;
    c.ResultCombatDefenderTypeAR[i] = c.ResultCombatDefenderStartAR[i] = 0;
    c.ResultCombatDefenderLeftAR[i] = 0;
    c.ResultDefenseReportAR[i] = false;
    c.ResultReasonAR[i].clear();
    c.ResultCombatReplayTextAR[i].clear();
    c.ResultRouteAR[i].clear();
    // Both loops run over the tables' own widths rather than the current ship type count, so no
    // column keeps an old value.
    for (int k = 0; k < c.ResultMetaAR.cols(); ++k) c.ResultMetaAR(r, k) = 0;
    for (int t = 0; t < c.ResultCombatAttackerFleetStartAR.cols(); ++t)
        c.ResultCombatAttackerFleetStartAR(r, t) = c.ResultCombatAttackerFleetLeftAR(r, t) =
            c.ResultCombatDefenderFleetStartAR(r, t) = c.ResultCombatDefenderFleetLeftAR(r, t) = 0;
}

// One saved round found on disk: the round it reports and the file to read.
struct SavedRound {
    int round = -1;
    std::string path;
    bool hostLog = false;
};

// Every saved round of the seat below the round being played, from one root. A host log's
// folder TurnN holds round N - 1.
void collectRounds(Game& g, const std::string& root, const std::string& file, bool hostLog,
                   std::vector<SavedRound>& out) {
    FileSystem& fs = g.platform.files();
    if (root.empty() || !fs.dirExists(root)) return;
    // findNext takes no handle, so the file system object itself holds the search. The names are
    // gathered and the search closed before the same object is asked about other paths.
    std::vector<std::string> folders;
    for (std::string name = fs.findFirst(pathJoin(root, "Turn*"), true); !name.empty();
         name = fs.findNext())
        folders.push_back(name);
    fs.findClose();
    for (const std::string& folder : folders) {
        const int64_t n = saveTurnFolderRound(folder);
        if (n < 0) continue;
        // A host folder Turn5 holds round 4, so it is offered only once the turn being played is 5
        // or later. A host folder Turn1 would give round 0 and is dropped.
        const int64_t round = hostLog ? n - 1 : n;
        if (round < 1 || round >= g.ClientController.TurnNumber) continue;
        const std::string path = pathJoin(pathJoin(root, folder), file);
        if (!fs.exists(path)) continue;
        out.push_back({int(round), path, hostLog});
    }
}

bool rowInTable(int r) {
    return r >= 0 && r < kClientResultRows;
}

void readReport(Game& g, const std::string& text, bool hostLog) {
    obj_ClientController& c = g.ClientController;
    // The rows no longer are the applied view's: the next one is applied whole again.
    c.LastOwnView = {};
    // Ship columns are bounded by both the known ship types and the table's width, so a report
    // with more types than either cannot write outside the tables.
    const int S = std::min(c.ShipTypeCount, c.ResultCombatAttackerFleetStartAR.cols());
    c.ResultCount = 0;
    int defenseBase = -1;
    for (const std::string& line : clientTextLines(text)) {
        const std::string tag = scr_SaveToken(line, 0);
        auto field = [&](int n) { return int(scr_SaveNumber(line, n)); };
        if (tag == "TURN") {
            c.ResultTurn = hostLog ? field(1) - 1 : field(1);
        } else if (tag == "RESULT" || tag == "DEFENSERESULT") {
            const bool defense = tag == "DEFENSERESULT";
            // Defense rows are numbered from 0 again in the file, so the first one fixes where
            // they start: after RESULT rows 0 to 2, defense row 0 becomes row 3. Defense fleets
            // and replays use the same base and are skipped while it is still -1.
            if (defense && defenseBase < 0) defenseBase = c.ResultCount;
            const int r = field(1) + (defense ? defenseBase : 0);
            if (!rowInTable(r)) continue;
            // A jump in the numbering also empties the rows skipped over: with three rows read,
            // row 5 clears rows 3, 4 and 5. The extra clearRow serves a row number that comes
            // twice, so that nothing of the earlier line remains.
            for (int gap = c.ResultCount; gap <= r; ++gap) clearRow(c, gap);
            clearRow(c, r);
            const size_t i = size_t(r);
            c.ResultSourceAR[i] = field(2);
            c.ResultTargetAR[i] = field(3);
            c.ResultQuantityAR[i] = field(4);
            c.ResultArrivalAR[i] = field(5);
            int code = field(6);
            int kind = kResultKindMove;
            // Codes from 32 up are combat, 25 is design, the rest of 18 to 31 except 24 is
            // purchase, and all others are moves. A REPORTMETA line may still replace the kind
            // found here.
            if (code >= 32) {
                kind = kResultKindCombat;
                code -= 32;
            } else if (code == 25) {
                kind = kResultKindDesign;
            } else if (code >= 18 && code != 24) {
                kind = kResultKindPurchase;
            }
            c.ResultKindAR[i] = kind;
            // Field 7 is shared: collectTurnLog writes the cost there for a purchase and the
            // attacker type for other kinds.
            c.ResultPurchaseCostAR[i] = kind == kResultKindPurchase ? field(7) : 0;
            c.ResultCombatAttackerTypeAR[i] = field(7);
            c.ResultCombatAttackerStartAR[i] = field(8);
            c.ResultCombatDefenderTypeAR[i] = field(9);
            c.ResultCombatDefenderStartAR[i] = field(10);
            c.ResultCombatDefenderLeftAR[i] = field(11);
            // This text stays only on rows for which no REPORTMETA line brings a saved reason.
            c.ResultReasonAR[i] = scr_Text(g, "Saved turn report");
            c.ResultDefenseReportAR[i] = defense || field(6) == 54;
            // Meta entry k sits in field k + 2, after the tag, the row number and ten values:
            // entry 10 in field 12, entry 31 in field 33. The collector must write the same span.
            for (int k = 10; k <= 31; ++k) c.ResultMetaAR(r, k) = field(k + 2);
            c.ResultCount = std::max(c.ResultCount, r + 1);
        } else if (tag == "REPORTMETA") {
            const int r = field(1);
            if (!rowInTable(r) || r >= c.ResultCount) continue;
            c.ResultKindAR[size_t(r)] = field(2);
            c.ResultDefenseReportAR[size_t(r)] = field(3) != 0;
            c.ResultReasonAR[size_t(r)] = scr_SaveDecode(scr_SaveToken(line, 4));
        } else if (tag == "FLEET" || tag == "RESULTFLEET" || tag == "DEFENSEFLEET") {
            const bool defense = tag == "DEFENSEFLEET";
            if (defense && defenseBase < 0) continue;
            const int r = field(1) + (defense ? defenseBase : 0);
            // FLEET lines hold the ship's index in the tables, while the other two tags hold a
            // ship id that has to be looked up; an index outside the columns in use drops the
            // line.
            const int ship = tag == "FLEET" ? field(2) : scr_ShipIndexFromID(g, field(2));
            if (!rowInTable(r) || r >= c.ResultCount || ship < 0 || ship >= S) continue;
            c.ResultCombatAttackerFleetStartAR(r, ship) = field(3);
            c.ResultCombatAttackerFleetLeftAR(r, ship) = field(4);
            c.ResultCombatDefenderFleetStartAR(r, ship) = field(5);
            c.ResultCombatDefenderFleetLeftAR(r, ship) = field(6);
        } else if (tag == "REPLAY" || tag == "RESULTREPLAY" || tag == "DEFENSEREPLAY") {
            const bool defense = tag == "DEFENSEREPLAY";
            if (defense && defenseBase < 0) continue;
            const int r = field(1) + (defense ? defenseBase : 0);
            if (!rowInTable(r) || r >= c.ResultCount) continue;
            c.ResultCombatReplayTextAR[size_t(r)] = scr_SaveDecode(scr_SaveToken(line, 2));
        }
    }
    // Combat rows whose fleets are known are written afresh from their numbers; the others
    // say what is missing.
    clientFormatCombatOutcomes(g, true);
    for (int r = 0; r < c.ResultCount; ++r) {
        const size_t i = size_t(r);
        if (c.ResultKindAR[i] != kResultKindCombat) continue;
        // A sum of 0 means no attacking fleet was read for the row, so a per-type breakdown cannot
        // be shown. Rows that fit neither case below keep the reason they have.
        int attackers = 0;
        for (int t = 0; t < S; ++t) attackers += c.ResultCombatAttackerFleetStartAR(r, t);
        if (attackers > 0) continue;
        if (c.ResultMetaAR(r, 13) > 0 && c.ResultCombatAttackerStartAR[i] == 0) {
            c.ResultReasonAR[i] = scr_TextFormat(
                g, "No combat at Star {0}.", scr_FormatStarLocation(double(c.ResultArrivalAR[i])));
        } else if (c.ResultCombatAttackerStartAR[i] > 0) {
            c.ResultReasonAR[i] +=
                "\n" + std::string(scr_Text(g,
                                            "Ship-type breakdown unavailable in this older "
                                            "report."));
        }
    }
}

// Collects the report's lines into `text` and names its file; "" when there is no report to
// keep or its folder cannot be made, with nothing collected.
std::string collectTurnLog(Game& g, std::string& text) {
    obj_ClientController& c = g.ClientController;
    // Only a round already over is kept: the round must be at least 1 and below the turn being
    // played.
    if (c.ResultTurn < 1 || c.ResultTurn >= c.TurnNumber || !clientHasCampaignSeat(g)) return {};
    FileSystem& fs = g.platform.files();
    const std::string folder = pathJoin(clientCampaignFolder(g), "Turn" + num(c.ResultTurn));
    if (!fs.makeDirs(folder)) return {};
    const int S = std::min(c.ShipTypeCount, c.ResultCombatAttackerFleetStartAR.cols());
    clientSaveLine(text, "HALVEX_TURN_REPORT|1");
    clientSaveLine(text, "TURN|" + num(c.ResultTurn));
    const int count = std::clamp(c.ResultCount, 0, kClientResultRows);
    for (int r = 0; r < count; ++r) {
        const size_t i = size_t(r);
        const int kind = c.ResultKindAR[i];
        // The order is the file format: these ten values become fields 2 to 11 of the line, which
        // readReport picks by number. Moving one here means moving it there too.
        const int values[10] = {
            c.ResultSourceAR[i],
            c.ResultTargetAR[i],
            c.ResultQuantityAR[i],
            c.ResultArrivalAR[i],
            kindMarker(kind),
            kind == kResultKindPurchase ? c.ResultPurchaseCostAR[i]
                                        : c.ResultCombatAttackerTypeAR[i],
            c.ResultCombatAttackerStartAR[i],
            c.ResultCombatDefenderTypeAR[i],
            c.ResultCombatDefenderStartAR[i],
            c.ResultCombatDefenderLeftAR[i],
        };
        std::string line = "RESULT|" + num(r);
        for (int v : values) line += "|" + num(v);
        for (int k = 10; k <= 31; ++k) line += "|" + num(c.ResultMetaAR(r, k));
        clientSaveLine(text, line);
        clientSaveLine(text, "REPORTMETA|" + num(r) + "|" + num(kind) + "|" +
                                 num(c.ResultDefenseReportAR[i] ? 1 : 0) + "|" +
                                 scr_SaveEncode(c.ResultReasonAR[i]));
        for (int t = 0; t < S; ++t) {
            const int counts[4] = {
                c.ResultCombatAttackerFleetStartAR(r, t), c.ResultCombatAttackerFleetLeftAR(r, t),
                c.ResultCombatDefenderFleetStartAR(r, t), c.ResultCombatDefenderFleetLeftAR(r, t)};
            // Ship types with four zero counts are left out; they load as zeros all the same,
            // because clearRow empties the row before its fleets are read.
            if (!counts[0] && !counts[1] && !counts[2] && !counts[3]) continue;
            std::string fleet = "FLEET|" + num(r) + "|" + num(t);
            for (int v : counts) fleet += "|" + num(v);
            clientSaveLine(text, fleet);
        }
        if (!c.ResultCombatReplayTextAR[i].empty())
            clientSaveLine(
                text, "REPLAY|" + num(r) + "|" + scr_SaveEncode(c.ResultCombatReplayTextAR[i]));
    }
    // readReport has no case for this tag or for the heading line, so both are passed over on
    // loading.
    clientSaveLine(text, "END");
    return pathJoin(folder, clientSeatStem(g) + ".hxl");
}

}  // namespace

bool scr_ClientSaveTurnLog(Game& g) {
    std::string text;
    const std::string path = collectTurnLog(g, text);
    // An empty path means nothing was collected, so no file is touched.
    return !path.empty() && clientSaveLinesCommit(g, path, text);
}

Resumable<bool> clientSaveTurnLogInPieces(Game& g) {
    // A local of this frame: the pieces are written from it across slices.
    std::string text;
    const std::string path = collectTurnLog(g, text);
    if (path.empty()) co_return false;
    std::string error;
    // A file that already holds this very text is not written again. In both cases the result is
    // whether the file exists afterwards.
    if (!fileHoldsExactly(g.platform.files(), path, text) &&
        !co_await replaceFileInPieces(g, path, text, error))
        co_return false;
    co_return g.platform.files().exists(path);
}

bool scr_ClientLoadTurnLog(Game& g, int direction) {
    obj_ClientController& c = g.ClientController;
    if (!clientHasCampaignSeat(g) || (direction != -1 && direction != 1)) return false;
    const std::string stem = clientSeatStem(g);
    std::vector<SavedRound> rounds;
    collectRounds(g, clientCampaignFolder(g), stem + ".hxl", false, rounds);
    collectRounds(g, hostLogRoot(g), hostLogName(g, stem), true, rounds);
    const SavedRound* best = nullptr;
    for (const SavedRound& r : rounds) {
        // Only rounds strictly past the shown one count, so each step moves on even when the shown
        // round is itself on disk.
        const bool beyond = direction < 0 ? r.round < c.ResultTurn : r.round > c.ResultTurn;
        if (!beyond) continue;
        // Nearest wins, and on a tie the seat's own file is preferred to the host's log. Going
        // back from round 7 with 3, 5 and both copies of 6 on disk, the choice is the seat's own
        // 6.
        const bool closer = best == nullptr ||
                            (direction < 0 ? r.round > best->round : r.round < best->round) ||
                            (r.round == best->round && best->hostLog && !r.hostLog);
        if (closer) best = &r;
    }
    if (best == nullptr) return false;
    // The file is read in full before any row is touched, so a failed read leaves the shown report
    // as it was.
    const std::optional<std::string> text = g.platform.files().readAll(best->path);
    if (!text) return false;
    readReport(g, *text, best->hostLog);
    // The groups are built from the rows, so this has to follow readReport and come before a row
    // is selected again.
    scr_RebuildResultLogGroups(g);
    // The round taken from the folder name overrides the file's TURN line, so the next step in
    // either direction starts from the round that was found, even if that line is absent or
    // differs.
    c.ResultTurn = best->round;
    c.TurnLogCategory = 0;
    clientPanelClose(c, ClientPanel::LogDetail);
    // The row under review was the other round's: pick it again from this round's rows.
    scr_CategorizedOrderSelection(g, 1, 99);
    c.OrderStatus = scr_TextFormat(g, "Reviewing saved Turn {0}", c.ResultTurn);
    return true;
}
