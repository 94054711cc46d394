/*
 * Gives a directory peer its seat in a stored campaign and answers that seat from files on disk.
 * Binding fills one slot in each of the server controller's peer arrays from what the campaign
 * probe leaves in the Routed fields; unbinding sets the slot back to zero, which is how a free
 * peer is recognised. The file answers run one way: ids become a path, a capped read turns the
 * path into bytes, and a separate check turns the bytes into a packet. A refusal on that way comes
 * back as an empty string or an empty vector, with no reason attached.
 */
#include "directory/seat_binding.h"

#include <optional>

#include "directory/private_directory_admission.h"
#include "game.h"
#include "host/network_lifecycle.h"
#include "net/orders_message.h"
#include "net/packet_header.h"
#include "net/snapshot_head.h"
#include "net/snapshot_message.h"
#include "platform/byte_buffer.h"
#include "storage/campaign_probe.h"
#include "storage/data_root.h"
#include "storage/seat_files.h"

namespace {

// The build field of a stored message lies from the oldest build we still read to ours.
bool buildServed(const obj_ServerController& s, uint32_t build) {
    // A negative minimum serves no build at all, and is ruled out before the cast to unsigned.
    // With a minimum of 5 and our build 9, builds 5 to 9 pass while 4 and 10 are refused.
    return s.MinimumCompatibleCacheBuildID >= 0 &&
           build >= uint32_t(s.MinimumCompatibleCacheBuildID) && build <= s.BuildID;
}

// An empty path is how the path functions below report a refusal, so it ends here without touching
// storage. The tooLarge flag is not handed on.
std::optional<std::string> readCapped(Game& g, const std::string& path, size_t cap) {
    if (path.empty()) return std::nullopt;
    bool tooLarge = false;
    return g.platform.files().readAllAtMost(path, cap, tooLarge);
}

}  // namespace

std::string storedCampaignFolder(Game& g, uint32_t high, uint32_t low) {
    const obj_ServerController& s = g.ServerController;
    const std::string name = saveCampaignFolderName(high, low);
    // The name is checked before it is joined, so ids without a valid folder name can't lead to a
    // path at SaveRoot itself.
    if (s.SaveRoot.empty() || !saveCampaignFolderNameValid(name)) return "";
    return pathJoin(s.SaveRoot, name);
}

std::string storedSubmissionPath(Game& g, uint32_t high, uint32_t low, int turn,
                                 uint32_t opaqueHigh, uint32_t opaqueLow) {
    const std::string folder = storedCampaignFolder(g, high, low);
    // Turn 0 still gets a path here; scr_ServerSubmittedOrdersPacket is stricter and asks for turn
    // 1 or later.
    if (folder.empty() || turn < 0) return "";
    return pathJoin(folder, "Host/Inbox/Turn" + std::to_string(turn)) + "/" +
           seatFileStem(opaqueHigh, opaqueLow) + ".hxo";
}

std::string storedDeliveryPath(Game& g, uint32_t high, uint32_t low, uint32_t opaqueHigh,
                               uint32_t opaqueLow) {
    const std::string folder = storedCampaignFolder(g, high, low);
    if (folder.empty()) return "";
    return pathJoin(folder, "Host/Delivery") + "/" + seatFileStem(opaqueHigh, opaqueLow) + ".hxp";
}

bool scr_ServerDirectoryBindCampaign(Game& g, int peer, uint32_t high, uint32_t low) {
    obj_ServerController& s = g.ServerController;
    // The slot range must be settled before p indexes the peer arrays. Zero ids are refused
    // because a zero in PeerCampaignHighAR means unbound.
    if (!s.DirectoryHostActive || peer < 0 || peer >= kPeerSlotCount || high == 0 || low == 0)
        return false;
    const size_t p = size_t(peer);
    if (s.PeerSocketAR[p] < 0 || s.PeerAuthStateAR[p] != 4 || s.PeerLobbyAR[p] >= 0) return false;
    // The seat account may differ from the id the peer was admitted under. From here on the
    // account is what gets probed, stored and compared.
    const int64_t account = scr_PrivateDirectorySeatAccount(g, high, low, s.PeerAuthAccountIDAR[p]);
    // A bound peer is not moved to another seat: it has to go through directoryUnbindPeer first.
    if (account <= 0 || s.PeerCampaignHighAR[p] != 0 || s.PeerCampaignAccountAR[p] != 0)
        return false;
    // The probe answers through the Routed fields, so they are read straight after it succeeds,
    // before another probe can replace them.
    if (!scr_SaveProbeCampaign(g, high, low, 3, double(account), 0)) return false;
    const double player = s.RoutedPlayerID;
    // The routed values are tested before the first write to the peer arrays, which keeps a
    // refused peer exactly as it was.
    if (player < 1 || player > kMaxHumanPlayers || !(s.RoutedOpaqueHigh > 0) ||
        !(s.RoutedOpaqueLow > 0) || s.RoutedTurn < 1)
        return false;
    s.PeerCampaignHighAR[p] = high;
    s.PeerCampaignLowAR[p] = low;
    s.PeerCampaignPlayerAR[p] = int(player);
    s.PeerCampaignTurnAR[p] = int(s.RoutedTurn);
    s.PeerOpaqueHighAR[p] = uint32_t(s.RoutedOpaqueHigh);
    s.PeerOpaqueLowAR[p] = uint32_t(s.RoutedOpaqueLow);
    s.PeerCampaignAccountAR[p] = account;
    // Replaces the admitted id with the seat account; directoryUnbindPeer puts the admitted one
    // back from PrivateDirectoryOriginalGuestAR.
    if (s.PrivateDirectoryHostActive) s.PeerAuthAccountIDAR[p] = account;
    // A seat is held by one connection at a time: the newest.
    for (int other = 0; other < kPeerSlotCount; ++other) {
        const size_t o = size_t(other);
        if (other == peer || s.PeerSocketAR[o] < 0) continue;
        // Campaign and account must both match, so the same account may stay connected to a seat
        // of a different campaign.
        if (s.PeerCampaignHighAR[o] == high && s.PeerCampaignLowAR[o] == low &&
            s.PeerCampaignAccountAR[o] == account)
            scr_NetworkDisconnect(g, other);
    }
    return true;
}

void directoryUnbindPeer(Game& g, int peer) {
    obj_ServerController& s = g.ServerController;
    if (peer < 0 || peer >= kPeerSlotCount) return;
    const size_t p = size_t(peer);
    s.PeerCampaignHighAR[p] = s.PeerCampaignLowAR[p] = 0;
    s.PeerCampaignPlayerAR[p] = s.PeerCampaignTurnAR[p] = 0;
    s.PeerOpaqueHighAR[p] = s.PeerOpaqueLowAR[p] = 0;
    s.PeerCampaignAccountAR[p] = 0;
    // The id is written back even if the peer held no binding, so the saved guest id has to be in
    // place before this is called.
    if (s.PrivateDirectoryHostActive)
        s.PeerAuthAccountIDAR[p] = s.PrivateDirectoryOriginalGuestAR[p];
}

std::vector<uint8_t> deliveryPacketFromStored(Game& g, const uint8_t* data, size_t size,
                                              uint32_t high, uint32_t low, int playerId,
                                              int expectedTurn) {
    // The size limits come before the header read, and the lower one also keeps the build write
    // below inside the buffer.
    if (!data || size < kStoredDeliveryMinSize || size > kStoredDeliveryMaxSize) return {};
    SnapshotHead head;
    if (!snapshotHeadRead(data, size, head)) return {};
    const obj_ServerController& s = g.ServerController;
    // Player ids below 1 are refused before the cast, so a negative one can't match a large viewer
    // number. An expectedTurn of 0 accepts any round, while 12 accepts round 12 alone.
    if (head.magic != kPacketMagic || head.type != kMessageSnapshot ||
        !buildServed(s, head.build) || playerId < 1 || head.viewer != uint32_t(playerId) ||
        head.high != high || head.low != low ||
        (expectedTurn > 0 && head.turn != uint32_t(expectedTurn)))
        return {};
    // The stored bytes stay untouched; the build goes into bytes 4 to 7 of a copy. A delivery
    // stored by build 7 leaves a build 9 host marked 9.
    std::vector<uint8_t> out(data, data + size);
    writeU32LE(out.data() + 4, s.BuildID);
    return out;
}

std::vector<uint8_t> scr_ServerLoadDeliveryPacket(Game& g, const std::string& path, uint32_t high,
                                                  uint32_t low, int playerId, int expectedTurn) {
    const std::optional<std::string> bytes = readCapped(g, path, kStoredDeliveryMaxSize);
    if (!bytes) return {};
    return deliveryPacketFromStored(g, reinterpret_cast<const uint8_t*>(bytes->data()),
                                    bytes->size(), high, low, playerId, expectedTurn);
}

std::vector<uint8_t> submittedOrdersReviewFromStored(Game& g, const uint8_t* data, size_t size,
                                                     uint32_t high, uint32_t low, int turn) {
    if (!data || size < kStoredSubmissionMinSize || size > kStoredSubmissionMaxSize || high == 0 ||
        low == 0 || turn < 1)
        return {};
    PacketHeader header;
    if (!packetHeaderRead(data, size, header) || !buildServed(g.ServerController, header.buildId))
        return {};
    // Only the build is checked here. Campaign and round travel as the scope, for
    // submittedOrdersReviewBytes to hold the message against.
    return submittedOrdersReviewBytes(data, size, g.ServerController.BuildID,
                                      OrdersMessageScope{high, low, turn});
}

std::vector<uint8_t> scr_ServerSubmittedOrdersPacket(Game& g, uint32_t high, uint32_t low, int turn,
                                                     uint32_t opaqueHigh, uint32_t opaqueLow) {
    if (high == 0 || low == 0 || turn < 1 || opaqueHigh == 0 || opaqueLow == 0) return {};
    const std::optional<std::string> bytes =
        readCapped(g, storedSubmissionPath(g, high, low, turn, opaqueHigh, opaqueLow),
                   kStoredSubmissionMaxSize);
    if (!bytes) return {};
    return submittedOrdersReviewFromStored(g, reinterpret_cast<const uint8_t*>(bytes->data()),
                                           bytes->size(), high, low, turn);
}
