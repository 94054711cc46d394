/*
 * Keeps campaign snapshots on disk so that a seat can be opened without a connection. A save works
 * out its target from the client state, compares the new view with the stored file, and then
 * replaces the file, holds the view in memory or leaves things alone; after that it refreshes the
 * display name, the pointer and the resume mark. The single held view is shared state: loading and
 * listing store it first, because both read from disk. Loading applies the snapshot through the
 * same call as network data and only then switches to offline mode.
 */
#include "client/campaign_cache.h"

#include <optional>
#include <string>
#include <vector>

#include "client/client_files.h"
#include "client/order_draft.h"
#include "client/resume_polling.h"
#include "client/snapshot_apply.h"
#include "game.h"
#include "net/packet_header.h"
#include "net/snapshot_head.h"
#include "net/snapshot_message.h"
#include "platform/byte_buffer.h"
#include "storage/campaign_chooser_state.h"
#include "storage/data_root.h"
#include "storage/replace_in_pieces.h"
#include "storage/save_codec.h"
#include "text/text.h"

namespace {

constexpr size_t kCacheMinSize = 64;
// Listing asks for more bytes than saving or loading does, so a file of 64 to 71 bytes passes the
// size test of a load but gets no row.
constexpr size_t kCacheListMinSize = 72;

std::string cacheFileName(const std::string& stem) {
    return "Current_" + stem + ".hxp";
}

// Digits, "-", digits, starting at `pos`; advances past them.
bool digitPair(std::string_view s, size_t& pos) {
    // Takes at most ten digits and fails if another digit follows, so an eleven-digit number is
    // refused instead of being cut short. At least one digit is needed.
    auto digits = [&] {
        const size_t start = pos;
        while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9' && pos - start < 10) ++pos;
        return pos > start && (pos >= s.size() || s[pos] < '0' || s[pos] > '9');
    };
    if (!digits() || pos >= s.size() || s[pos] != '-') return false;
    ++pos;
    return digits();
}

// Moves `pos` only past text that matched, so it stays within the string and substr cannot throw
// on it.
bool expect(std::string_view s, size_t& pos, std::string_view word) {
    if (s.substr(pos, word.size()) != word) return false;
    pos += word.size();
    return true;
}

using CacheHeader = SnapshotHead;

bool readHeader(const std::string& bytes, CacheHeader& h) {
    return snapshotHeadRead(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), h);
}

// A cache from an older build is accepted down to the server controller's minimum; magic and
// message type must match exactly.
bool formatCompatible(Game& g, const CacheHeader& h) {
    return h.magic == kPacketMagic &&
           h.build >= uint32_t(g.ServerController.MinimumCompatibleCacheBuildID) &&
           h.type == kMessageSnapshot;
}

void viewerRecord(const std::string& bytes, const CacheHeader& h, uint32_t& race, bool& submitted) {
    snapshotViewerRecord(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), h, race,
                         submitted);
}

uint32_t homeStar(const std::string& bytes) {
    return snapshotHomeStar(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::string firstLine(const std::string& text) {
    const std::vector<std::string> lines = clientTextLines(text);
    return lines.empty() ? std::string() : lines.front();
}

// Adds one chooser row from one cache file. A file that cannot be read, is too short or has a head
// out of range is passed over without a message, so one bad file does not stop the listing.
void addRow(Game& g, const std::string& root, const std::string& folder, const std::string& file) {
    obj_ServerController& s = g.ServerController;
    FileSystem& fs = g.platform.files();
    const std::string path = pathJoin(pathJoin(root, folder), file);
    const std::optional<std::string> bytes = fs.readAll(path);
    if (!bytes || bytes->size() < kCacheListMinSize) return;
    CacheHeader h;
    if (!readHeader(*bytes, h) || !formatCompatible(g, h) || h.high == 0 || h.turn == 0 ||
        h.players < 1 || h.players > uint32_t(kMaxHumanPlayers) || h.viewer < 1 ||
        h.viewer > h.players)
        return;
    std::string name;
    if (const auto display = fs.readAll(pathJoin(pathJoin(root, folder), "DisplayName.txt")))
        name = firstLine(*display);
    // Without a usable DisplayName.txt the row is named from the high half of the campaign ID,
    // formatted as a time.
    if (name.empty()) name = scr_FormatSaveTimestamp(double(h.high));
    uint32_t race = 0;
    bool submitted = false;
    viewerRecord(*bytes, h, race, submitted);
    const RuleTables& tables = g.ClientController;
    // A race of 0, as when no viewer record was found, gives -1, which leads to the "Unknown" name
    // and no emblem below.
    const int raceIndex = race > 0 ? scr_RaceIndexFromLibrary(tables, int(race)) : -1;
    // The chooser keeps a fixed number of rows; a campaign beyond them is not listed.
    const int row = s.CampaignChoiceCount;
    if (row < 0 || row >= kCampaignChoiceRows) return;
    const size_t i = size_t(row);
    s.CampaignChoiceNameAR[i] = name;
    s.CampaignChoiceTurnAR[i] = int(h.turn);
    s.CampaignChoicePlayerCountAR[i] = int(h.players);
    s.CampaignChoicePathAR[i] = path;
    s.CampaignChoiceSubmittedAR[i] = submitted;
    s.CampaignChoiceRaceAR[i] =
        raceIndex >= 0 ? tables.RaceNameAR[size_t(raceIndex)] : std::string(scr_Text(g, "Unknown"));
    // Emblem frames go in steps of two, so race index 3 shows frame 6. An index above 20 gets -1,
    // like an unknown race.
    s.CampaignChoiceEmblemFrameAR[i] = raceIndex >= 0 && raceIndex <= 20 ? raceIndex * 2 : -1;
    s.CampaignChoiceHomeAR[i] = scr_FormatStarLocation(double(homeStar(*bytes)));
    // Counted last, once all the row's fields are filled.
    ++s.CampaignChoiceCount;
}

}  // namespace

// Matches the line piece by piece, for example Campaign_12-7/Current_Player_3-4.hxp. Only digits
// may vary and the end must be reached, so a matching line cannot carry "..", a second folder or
// trailing text.
bool clientCachePointerValid(std::string_view line) {
    size_t pos = 0;
    return expect(line, pos, "Campaign_") && digitPair(line, pos) && expect(line, pos, "/") &&
           expect(line, pos, "Current_Player_") && digitPair(line, pos) &&
           expect(line, pos, ".hxp") && pos == line.size();
}

namespace {

// Where the mirror's cache goes, read before the write so that the steps after it name the
// same campaign and seat however long the write takes.
struct CacheTarget {
    std::string folder, file, path;
    uint32_t campaignHigh = 0, campaignLow = 0, seatHigh = 0, seatLow = 0;
    int turn = 0;
};

// Collects folder, file name, campaign, seat and turn in one go, and creates the folder. It gives
// nothing when there is no campaign seat, the packet is null or under 64 bytes, or the folder
// cannot be made; the save then returns false.
std::optional<CacheTarget> cacheTarget(Game& g, const uint8_t* packet, size_t size) {
    if (!clientHasCampaignSeat(g) || packet == nullptr || size < kCacheMinSize) return {};
    CacheTarget t;
    t.folder = clientCampaignFolder(g);
    if (!g.platform.files().makeDirs(t.folder)) return {};
    t.file = cacheFileName(clientSeatStem(g));
    t.path = pathJoin(t.folder, t.file);
    const obj_ClientController& c = g.ClientController;
    // Seats count from 1 and the arrays from 0, so the seat test above has to come first.
    const size_t seat = size_t(c.LocalPlayerID - 1);
    t.campaignHigh = c.CampaignIDHigh;
    t.campaignLow = c.CampaignIDLow;
    t.seatHigh = c.PlayerOpaqueHighAR[seat];
    t.seatLow = c.PlayerOpaqueLowAR[seat];
    t.turn = c.TurnNumber;
    return t;
}

// The cache stands under its final name: its display name, the pointer and the resume mark.
bool cacheStored(Game& g, const CacheTarget& t) {
    FileSystem& fs = g.platform.files();
    // The pointer and the mark are written only when the file exists, so they do not lead to a
    // cache that was never stored. A held view passes too, because the earlier file is still
    // there.
    if (!fs.exists(t.path)) return false;
    fs.writeAll(pathJoin(t.folder, "DisplayName.txt"),
                saveDisplayName(g.ServerController.GalaxyName, g.platform.clock().dateTimeNow()));
    // The line is folder, "/" and file, the form clientCachePointerValid demands on loading.
    // Changing either name means changing that check as well. A failed write here does not change
    // the result.
    fs.writeAll(pathJoin(clientJoinedGamesRoot(g), kLatestCachePointer),
                saveCampaignFolderName(t.campaignHigh, t.campaignLow) + "/" + t.file);
    (void)scr_ClientResumeMarkOpened(g, t.campaignHigh, t.campaignLow, t.turn, t.seatHigh,
                                     t.seatLow);
    return true;
}

enum class CacheChange { None, OwnSubmittedFlag, Other };

// How a new view differs from the cache stored at `path`.
CacheChange cacheChange(FileSystem& fs, const std::string& path, std::string_view fresh) {
    // The size alone settles most real changes without reading the file. The read below is capped
    // at the new view's size in case the file has grown since.
    const std::optional<FileStamp> stamp = fs.stamp(path);
    if (!stamp || stamp->size != fresh.size()) return CacheChange::Other;
    bool tooLarge = false;
    const std::optional<std::string> stored = fs.readAllAtMost(path, fresh.size(), tooLarge);
    if (!stored || stored->size() != fresh.size()) return CacheChange::Other;
    if (*stored == fresh) return CacheChange::None;
    const auto* a = reinterpret_cast<const uint8_t*>(stored->data());
    const auto* b = reinterpret_cast<const uint8_t*>(fresh.data());
    CacheHeader ha, hb;
    if (!snapshotHeadRead(a, stored->size(), ha) || !snapshotHeadRead(b, fresh.size(), hb))
        return CacheChange::Other;
    // An offset of 0 counts as no flag found. Both views must have the flag at the same place, or
    // the comparison around it would mean nothing.
    const size_t at = snapshotViewerSubmittedAt(b, fresh.size(), hb);
    if (at == 0 || at != snapshotViewerSubmittedAt(a, stored->size(), ha))
        return CacheChange::Other;
    // Only a submission: a withdrawal is stored at once, so that the cache never says
    // "submitted" for orders the host no longer holds.
    uint32_t was = 0, now = 0;
    if (!ByteReader(a, stored->size()).peekU32(at, was) ||
        !ByteReader(b, fresh.size()).peekU32(at, now) || was != 0 || now == 0)
        return CacheChange::Other;
    const std::string_view x(*stored), y(fresh);
    // The flag takes four bytes: with it at offset 200, bytes 0 to 199 and everything from 204 on
    // must be equal.
    return x.substr(0, at) == y.substr(0, at) && x.substr(at + 4) == y.substr(at + 4)
               ? CacheChange::OwnSubmittedFlag
               : CacheChange::Other;
}

// Submitting changes the seat's view by its own flag alone, and the round's next view
// replaces the cache anyway: while connected, that view waits in memory for the next
// replace or for the program to leave the galaxy. After a kill the cache on disk still says
// "not submitted"; the host's view corrects it on reconnecting. True when the file needs no
// replace now.
bool storedOrHeld(Game& g, const CacheTarget& t, std::string_view bytes) {
    // Decides whether the file can stay as it is. False tells the caller to replace it, and by
    // then the held slot has been emptied so that an older view cannot be written over the new one
    // later.
    obj_ClientController& c = g.ClientController;
    const int mode = g.ServerController.NetworkMode;
    const bool connected = mode == 1 || mode == 2;
    obj_ClientController::HeldCache& held = c.HeldCacheWrite;
    // There is one slot, so a view held for another campaign or seat, or held when the connection
    // ended, goes to disk before the slot is used again.
    if (!held.path.empty() && (held.path != t.path || !connected)) (void)clientStoreHeldCache(g);
    // The host sends the same view again at every heartbeat.
    if (connected && held.path == t.path && held.bytes == bytes) return true;
    // Compares with the disk, not with the held view. If a submission is held and then withdrawn,
    // the next view can equal the file again; the result is None, the held view is dropped and
    // nothing is written.
    const CacheChange change = cacheChange(g.platform.files(), t.path, bytes);
    if (change == CacheChange::OwnSubmittedFlag && connected) {
        held = {t.path, std::string(bytes)};
        return true;
    }
    held = {};
    return change == CacheChange::None;
}

}  // namespace

bool clientStoreHeldCache(Game& g) {
    // Empties the slot before writing, so a second call finds nothing to do and a failed write is
    // not tried again. The explicit reset is needed because a moved-from string has no promised
    // content.
    obj_ClientController::HeldCache held = std::move(g.ClientController.HeldCacheWrite);
    g.ClientController.HeldCacheWrite = {};
    if (held.path.empty()) return false;
    std::string error;
    return replaceFileUnlessSame(g.platform.files(), held.path, held.bytes, error) ==
           FileStep::None;
}

void clientStoreHeldCacheOffline(Game& g) {
    // Modes 1 and 2 are the connected ones; while in them the held view keeps waiting.
    const int mode = g.ServerController.NetworkMode;
    if (!g.ClientController.HeldCacheWrite.path.empty() && mode != 1 && mode != 2)
        (void)clientStoreHeldCache(g);
}

bool scr_ClientSaveCampaignCache(Game& g, const uint8_t* packet, size_t size) {
    const std::optional<CacheTarget> t = cacheTarget(g, packet, size);
    if (!t) return false;
    std::string error;
    const std::string_view bytes(reinterpret_cast<const char*>(packet), size);
    // The order matters: the replace runs only when storedOrHeld returns false, and the name,
    // pointer and mark follow only after it succeeded.
    if (!storedOrHeld(g, *t, bytes) &&
        replaceFileAtomic(g.platform.files(), t->path, bytes, error) != FileStep::None)
        return false;
    return cacheStored(g, *t);
}

// The packet is taken by value because `bytes` points into it across the suspension; the
// coroutine's own share keeps it alive until the write ends. The Game is only referenced and must
// outlive the job.
Resumable<bool> clientSaveCampaignCacheInPieces(Game& g, std::shared_ptr<const ByteBuffer> packet) {
    if (!packet) co_return false;
    const std::optional<CacheTarget> t = cacheTarget(g, packet->bytes().data(), packet->size());
    if (!t) co_return false;
    std::string error;
    const std::string_view bytes(reinterpret_cast<const char*>(packet->bytes().data()),
                                 packet->size());
    if (!storedOrHeld(g, *t, bytes) && !co_await replaceFileInPieces(g, t->path, bytes, error))
        co_return false;
    // Uses the target fixed before the wait, since the client may have moved to another turn or
    // campaign meanwhile.
    co_return cacheStored(g, *t);
}

// Finds the file, checks its head, applies it and then sets the offline state. Most refusals put a
// reason in OrderStatus; a failed read or a campaign mismatch returns false without one.
bool scr_ClientLoadLatestCampaignCache(Game& g, const std::string& pathGiven, uint32_t expectedHigh,
                                       uint32_t expectedLow) {
    obj_ClientController& c = g.ClientController;
    obj_ServerController& s = g.ServerController;
    FileSystem& fs = g.platform.files();
    // What is opened is what the seat was shown last.
    (void)clientStoreHeldCache(g);
    std::string path = pathGiven;
    const std::string root = clientJoinedGamesRoot(g);
    if (path.empty()) {
        // The pointer is outside input: only its one exact form may name a file.
        if (const auto pointer = fs.readAll(pathJoin(root, kLatestCachePointer))) {
            const std::string line = firstLine(*pointer);
            if (clientCachePointerValid(line)) path = root + "/" + line;
        }
    }
    if (path.empty() || !fs.exists(path)) {
        c.OrderStatus = scr_Text(g, "No local campaign state has been received yet.");
        return false;
    }
    const std::optional<std::string> bytes = fs.readAll(path);
    if (!bytes) return false;
    if (bytes->size() < kCacheMinSize) {
        c.OrderStatus = scr_Text(g, "Local campaign cache is incomplete.");
        return false;
    }
    CacheHeader h;
    if (!readHeader(*bytes, h) || !formatCompatible(g, h)) {
        c.OrderStatus = scr_Text(g, "Local campaign cache has an invalid format.");
        return false;
    }
    // An expected high half of 0 accepts any campaign. Otherwise both halves must match, and the
    // snapshot must be of a running game and have a viewer.
    if (expectedHigh != 0 &&
        (h.high != expectedHigh || h.low != expectedLow || h.phase != 1 || h.viewer < 1))
        return false;
    s.UploadAfterReconnect = false;
    s.ReconnectMissedTurn = 0;
    if (!scr_NetworkApplySnapshot(g, reinterpret_cast<const uint8_t*>(bytes->data()),
                                  bytes->size())) {
        c.OrderStatus = scr_Text(g, "Local campaign cache failed validation.");
        return false;
    }
    // Set only after the snapshot was applied, so a refused cache does not reach the switch to
    // mode 4. The socket field is merely reset here; nothing is closed.
    s.NetworkMode = 4;
    s.ClientSocket = -1;
    s.ClientConnectionReady = false;
    c.SessionPhase = 1;
    // The snapshot may show players as connected, which means nothing offline.
    std::fill(c.ConnectedAR.begin(), c.ConnectedAR.end(), false);
    c.PendingTurn = c.TurnNumber;
    // Submitted orders are not open for planning, so the local draft is loaded only for a turn not
    // yet submitted.
    if (c.SubmittedTurn) {
        c.OrderStatus = scr_Text(g, "Between turns: submitted. Use Check for update when online.");
    } else {
        c.OrderStatus =
            scr_TextFormat(g, "Offline planning: loaded cached Turn {0}.", c.TurnNumber);
        scr_ClientLoadDraft(g);
    }
    return true;
}

int scr_ClientListCampaignCaches(Game& g) {
    obj_ServerController& s = g.ServerController;
    FileSystem& fs = g.platform.files();
    (void)clientStoreHeldCache(g);
    s.CampaignChoiceCount = s.CampaignChoiceIndex = s.CampaignChoiceScroll = 0;
    s.CampaignSelectPurpose = 1;
    s.CampaignPreviewAllowed = s.CampaignPreviewReady = false;
    s.CampaignPreviewStarCount = s.CampaignPreviewLinkCount = 0;
    // Assigning through the base type clears only the chooser's row fields and leaves the rest of
    // the server controller alone.
    static_cast<CampaignChooserRows&>(s) = CampaignChooserRows{};

    const std::string roots[] = {clientJoinedGamesRoot(g),
                                 pathJoin(g.platform.dataRoot(), "PlayerCache")};
    for (const std::string& root : roots) {
        if (!fs.dirExists(root)) continue;
        // Folder names are gathered and the search closed before files are looked up: findNext
        // takes no handle, so the two searches cannot be interleaved.
        std::vector<std::string> folders;
        for (std::string name = fs.findFirst(pathJoin(root, "Campaign_*"), true);
             !name.empty() && folders.size() < size_t(kCacheListMaxRows); name = fs.findNext())
            if (fs.dirExists(pathJoin(root, name))) folders.push_back(name);
        fs.findClose();
        for (const std::string& folder : folders) {
            std::vector<std::string> files;
            for (std::string name =
                     fs.findFirst(pathJoin(pathJoin(root, folder), "Current_Player_*.hxp"));
                 !name.empty(); name = fs.findNext())
                files.push_back(name);
            fs.findClose();
            for (const std::string& file : files) {
                // Leaves only this folder's loop. Later folders are still searched, but each stops
                // here before reading a file.
                if (s.CampaignChoiceCount >= kCacheListMaxRows) break;
                addRow(g, root, folder, file);
            }
        }
    }
    // The chooser is shown only if at least one row was added; otherwise the status text explains
    // the empty result.
    sessionMenuSet(s, SessionMenu::CampaignChooser, s.CampaignChoiceCount > 0);
    if (s.CampaignChoiceCount == 0)
        g.ClientController.OrderStatus =
            scr_Text(g, "No compatible local campaign states were found.");
    return s.CampaignChoiceCount;
}
