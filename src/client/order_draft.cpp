/*
 * Stores the seat's order queue as text lines of fields split by "|" and reads it back. A save
 * writes the campaign and seat, the turn and row count, one line per order and a closing END. A
 * load parses into local variables and touches the controller only after the file matches the
 * current campaign, seat and turn. Both refuse without a campaign seat or once the turn is
 * submitted.
 */
#include "client/order_draft.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "client/client_files.h"
#include "client/orders_report.h"
#include "game.h"
#include "storage/save_codec.h"

std::string clientDraftPath(Game& g) {
    const std::string stem = clientSeatStem(g);
    if (stem.empty()) return {};
    return pathJoin(clientCampaignFolder(g), "Draft_" + stem + ".hxd");
}

bool scr_ClientSaveDraft(Game& g) {
    obj_ClientController& c = g.ClientController;
    if (!clientHasCampaignSeat(g) || c.SubmittedTurn) return false;
    FileSystem& fs = g.platform.files();
    if (!fs.makeDirs(clientCampaignFolder(g))) return false;
    const size_t seat = size_t(c.LocalPlayerID - 1);
    // The same clamped count goes into the TURN line and bounds the loop, so the two agree when
    // the loader compares them.
    const int count = std::clamp(c.PendingCount, 0, kMaxOrderRows);
    std::string text;
    clientSaveLine(text, "HALVEX_PLAYER_DRAFT|1");
    clientSaveLine(text, "CAMPAIGN|" + std::to_string(c.CampaignIDHigh) + "|" +
                             std::to_string(c.CampaignIDLow) + "|PLAYER|" +
                             std::to_string(c.PlayerOpaqueHighAR[seat]) + "|" +
                             std::to_string(c.PlayerOpaqueLowAR[seat]));
    // The loader reads by position, with the tag as field 0: in "TURN|7|COUNT|2" the turn is field
    // 1 and the count field 3.
    clientSaveLine(text,
                   "TURN|" + std::to_string(c.PendingTurn) + "|COUNT|" + std::to_string(count));
    for (int r = 0; r < count; ++r) {
        std::string line = "ORDER|" + std::to_string(r);
        for (uint32_t v : c.PendingOrderAR[size_t(r)]) line += "|" + std::to_string(v);
        clientSaveLine(text, line);
    }
    // Written last, so a file cut short lacks it and is refused on loading.
    clientSaveLine(text, "END");
    return clientSaveLinesCommit(g, clientDraftPath(g), text);
}

namespace {

// A draft's value: a missing field is 0, anything else whole digits up to the order limit.
bool draftValue(const std::string& line, int field, uint32_t& out) {
    const std::string token = scr_SaveToken(line, field);
    if (token.empty()) {
        out = 0;
        return true;
    }
    return clientWholeNumber(token, kOrderFieldMax, out);
}

}  // namespace

bool scr_ClientLoadDraft(Game& g) {
    obj_ClientController& c = g.ClientController;
    if (!clientHasCampaignSeat(g) || c.SubmittedTurn) return false;
    const std::optional<std::string> text = g.platform.files().readAll(clientDraftPath(g));
    if (!text) return false;

    // -1 stands for not read yet; without a TURN line, count stays negative and the draft is
    // refused.
    double campaignHigh = -1, campaignLow = -1, seatHigh = -1, seatLow = -1, turn = -1;
    double count = -1;
    bool invalid = false, ended = false;
    std::vector<OrderRow> rows;
    for (const std::string& line : clientTextLines(*text)) {
        const std::string tag = scr_SaveToken(line, 0);
        if (tag == "CAMPAIGN") {
            campaignHigh = scr_SaveNumber(line, 1);
            campaignLow = scr_SaveNumber(line, 2);
            seatHigh = scr_SaveNumber(line, 4);
            seatLow = scr_SaveNumber(line, 5);
        } else if (tag == "TURN") {
            turn = scr_SaveNumber(line, 1);
            count = scr_SaveNumber(line, 3);
        } else if (tag == "ORDER") {
            uint32_t row = 0;
            // Row numbers must run 0, 1, 2 without gaps or repeats: after row 0 the vector holds
            // one entry, so a line numbered 2 or a second 0 spoils the draft.
            if (!clientWholeNumber(scr_SaveToken(line, 1), kMaxOrderRows - 1, row) ||
                row != rows.size()) {
                invalid = true;
                continue;
            }
            OrderRow values{};
            for (int k = 0; k < kOrderRowFields; ++k)
                if (!draftValue(line, 2 + k, values[size_t(k)])) invalid = true;
            rows.push_back(values);
        } else if (tag == "END") {
            ended = true;
        }
    }
    const size_t seat = size_t(c.LocalPlayerID - 1);
    // These checks come before the first write to the controller, so a refused draft leaves the
    // queue as it was.
    if (invalid || !ended || count < 0 || count > kMaxOrderRows || double(rows.size()) != count ||
        campaignHigh != double(c.CampaignIDHigh) || campaignLow != double(c.CampaignIDLow) ||
        seatHigh != double(c.PlayerOpaqueHighAR[seat]) ||
        seatLow != double(c.PlayerOpaqueLowAR[seat]) || turn != double(c.TurnNumber))
        return false;

    // The file holds no route choices, so restored rows start at 0.
    std::fill(c.PendingModeAR.begin(), c.PendingModeAR.end(), 0);
    c.PendingTurn = int(turn);
    // Set before the selection call below, which lists rows up to PendingCount.
    c.PendingCount = int(rows.size());
    for (size_t r = 0; r < rows.size(); ++r) c.PendingOrderAR[r] = rows[r];
    // The row under review comes from the current category's list, not blindly row 0.
    scr_CategorizedOrderSelection(g, 0, 99);
    return true;
}
