/*
 * Finds where the local seat's files live and turns lines of text into a file and back. The paths
 * build on each other, from joined-games root to campaign folder, with the file stem taken from
 * the local seat; text gathered line by line reaches the disk in one commit.
 */
#include "client/client_files.h"

#include "game.h"
#include "platform/files.h"
#include "storage/data_root.h"
#include "storage/save_codec.h"
#include "storage/seat_files.h"

std::string clientJoinedGamesRoot(Game& g) {
    const std::string& root = g.ServerController.JoinedGamesRoot;
    return root.empty() ? pathJoin(g.platform.dataRoot(), "Joined Games") : root;
}

std::string clientCampaignFolder(Game& g) {
    const obj_ClientController& c = g.ClientController;
    return pathJoin(clientJoinedGamesRoot(g),
                    saveCampaignFolderName(c.CampaignIDHigh, c.CampaignIDLow));
}

bool clientHasCampaignSeat(Game& g) {
    const obj_ClientController& c = g.ClientController;
    // The id counts from 1 while the opaque arrays count from 0, so clientSeatStem relies on this
    // range before it subtracts 1.
    return c.CampaignIDHigh != 0 && c.LocalPlayerID >= 1 && c.LocalPlayerID <= kMaxHumanPlayers;
}

std::string clientSeatStem(Game& g) {
    const obj_ClientController& c = g.ClientController;
    if (!clientHasCampaignSeat(g)) return {};
    const size_t seat = size_t(c.LocalPlayerID - 1);
    return seatFileStem(c.PlayerOpaqueHighAR[seat], c.PlayerOpaqueLowAR[seat]);
}

void clientSaveLine(std::string& text, std::string_view line) {
    text.append(line);
    text += '\n';
}

bool clientSaveLinesCommit(Game& g, const std::string& path, const std::string& text) {
    // The error text goes no further than this function; callers learn only true or false.
    std::string error;
    return replaceFileUnlessSame(g.platform.files(), path, text, error) == FileStep::None &&
           g.platform.files().exists(path);
}

std::vector<std::string> clientTextLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // A closing "\n" adds no empty last line: "a\n\nb\n" gives "a", "" and "b".
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        start = end + 1;
    }
    return lines;
}

bool clientWholeNumber(std::string_view token, uint32_t max, uint32_t& out) {
    // Ten digits cover 4294967295; 9999999999 still fits the 64-bit sum and then fails against
    // `max`.
    if (token.empty() || token.size() > 10) return false;
    uint64_t v = 0;
    for (char ch : token) {
        if (ch < '0' || ch > '9') return false;
        v = v * 10 + uint64_t(ch - '0');
    }
    if (v > max) return false;
    out = uint32_t(v);
    return true;
}
