/*
 * Takes each received message through a series of gates and hands what is left to the handler
 * registered for this program's role. Size, magic and build come first, then transport messages
 * branch off to the chunk layer. On a host, the socket is matched to a peer slot, and the
 * exchanges before verification and the directory's own gates run before the role and size tables
 * are consulted. A client goes straight to those tables. The state lies in ServerController's
 * per-slot arrays, where one slot index means the same peer throughout. Most refusals are silent
 * drops; an oversized message or chunk costs the peer its connection.
 */
#include "net/network_dispatcher.h"

#include <algorithm>
#include <string>

#include "game.h"
#include "net/account_challenge_message.h"
#include "net/network_transport.h"
#include "platform/byte_buffer.h"

namespace {

int64_t now(Game& g) {
    return g.platform.clock().runMs();
}

bool isTransport(uint32_t type) {
    return type >= kMessageTransportCapability && type <= kMessageTransportAck;
}

int peerSlotCount(const obj_ServerController& s) {
    // The smaller of the two limits keeps the slot loops inside PeerSocketAR even when the
    // configured player count is larger.
    return std::min<int>(s.MaxHumanPlayers, int(s.PeerSocketAR.size()));
}

void debugDropped(Game& g, uint32_t type, NetworkRole role, const char* why) {
    g.platform.log().debug("QVNet dropped type=" + std::to_string(type) +
                           " role=" + networkRoleName(role) + ": " + why);
}

void handOver(Game& g, NetworkRole role, const NetworkMessage& m) {
    const NetworkHandler* h = networkHandlerFind(g, role, m.type);
    if (!h) {
        debugDropped(g, m.type, role, "no handler in this build");
        return;
    }
    (*h)(g, m);
}

void sendBuildRejection(Game& g, int socket) {
    ByteBuffer b = scr_NetworkPacket(g, kMessageSubmissionRejected);
    (void)scr_NetworkSend(g, socket, b);
}

// The chunk's claimed total, read before the transport makes room for it.
bool chunkWithinHostCap(const uint8_t* data, size_t size) {
    // The total is the u32 at offset 16. A frame too short to hold it counts as over the cap, so
    // the caller drops the connection.
    uint32_t total = 0;
    return ByteReader(data, size).peekU32(16, total) && total <= kHostIncomingMessageCap;
}

void transportMessage(Game& g, int socket, const uint8_t* data, size_t size, uint32_t type) {
    obj_ServerController& s = g.ServerController;
    const bool host = s.NetworkMode == 1;
    bool authorised = false;
    if (host) {
        for (int p = 0; p < peerSlotCount(s); ++p) {
            if (s.PeerSocketAR[size_t(p)] != socket) continue;
            // A directory insists on a fully verified peer (state 4). A plain host lets any slot's
            // peer announce its transport capability, but takes chunks and acknowledgements only
            // once the slot is connected or tied to a campaign.
            const bool ok = s.DirectoryHostActive
                                ? s.PeerAuthStateAR[size_t(p)] == 4
                                : type == kMessageTransportCapability || s.ConnectedAR[size_t(p)] ||
                                      s.PeerCampaignHighAR[size_t(p)] > 0;
            if (!ok) continue;
            authorised = true;
            s.LastPeerSeenAR[size_t(p)] = now(g);
        }
    } else if (s.NetworkMode == 2) {
        // A client that uses neither form of authentication has nothing to wait for; otherwise
        // state 3 is required.
        const bool verified =
            (!s.ClientKeswynAuthentication && !s.PrivateDirectoryClient) || s.ClientAuthState == 3;
        authorised = socket == s.ClientSocket && s.ClientConnectionReady && verified;
    }
    if (!authorised) return;
    // Checked before the transport sees the frame: a claimed total of 23,581 bytes is one over the
    // cap and closes the connection, however small the chunk.
    if (host && type == kMessageTransportChunk &&
        (size > kHostIncomingChunkCap || !chunkWithinHostCap(data, size))) {
        networkDropConnection(g, socket);
        return;
    }
    if (!scr_NetworkTransportReceive(g, socket, data, size, type, host)) {
        scr_NetworkTransportAbort(g, socket);
    }
}

void accountChallengeApproved(Game& g, int peer, const uint8_t* data, size_t size) {
    obj_ServerController& s = g.ServerController;
    const std::string id = scr_SharedAuthReadChallengePacket(data, size);
    // An empty id is refused in its own right, so an unreadable packet cannot match a slot that
    // has no challenge stored.
    if (id.empty() || id != s.PeerAuthChallengeIDAR[size_t(peer)]) {
        s.PeerAuthStateAR[size_t(peer)] = -1;
        return;
    }
    const auto& redeem = s.NetworkSeamsSet.scr_SharedAuthBeginChallengeRedeem;
    if (!redeem) {
        // Without the service the slot keeps its state, so this is not recorded as a failed
        // approval.
        debugDropped(g, kMessageAccountChallengeApproved, NetworkRole::PublicDirectory,
                     "no account service in this build");
        return;
    }
    const int request =
        redeem(g, id, s.PeerAuthRedeemSecretAR[size_t(peer)], s.PeerAuthKeyAR[size_t(peer)]);
    // A negative number means the request did not start. Otherwise its id is kept with the slot,
    // and state 3 marks the redeem as under way; since only state 2 is let in here, a repeated
    // approval does not start a second one.
    if (request < 0) {
        s.PeerAuthStateAR[size_t(peer)] = -1;
    } else {
        s.PeerAuthRequestIDAR[size_t(peer)] = request;
        s.PeerAuthStateAR[size_t(peer)] = 3;
    }
}

// The exchanges a host allows before a peer is verified; true when one took the message.
bool beforeVerification(Game& g, NetworkRole role, const NetworkMessage& m) {
    const obj_ServerController& s = g.ServerController;
    const bool plain = role == NetworkRole::PlainHost;
    const bool privateDirectory = role == NetworkRole::PrivateDirectory;
    bool taken = false;
    switch (m.type) {
        case kMessagePairRequest:
            // Sizes are tested here because a message taken at this stage never reaches
            // messageSizeValid. One of the wrong size is not taken and goes on to the later gates.
            taken = m.size == 12 && (plain || privateDirectory);
            break;
        case kMessagePairProof:
            taken = m.size == 332 && (plain || privateDirectory);
            break;
        case kMessageSeatProof:
            taken = m.size == 268 && plain;
            break;
        case kMessageDirectoryProof:
            taken = m.size == 268 && privateDirectory;
            break;
        case kMessageAccountChallengeApproved:
            if (role == NetworkRole::PublicDirectory && s.SharedAuthIntegrationEnabled &&
                s.PeerAuthStateAR[size_t(m.peer)] == 2) {
                accountChallengeApproved(g, m.peer, m.data, m.size);
                return true;
            }
            return false;
        default:
            return false;
    }
    if (taken) handOver(g, role, m);
    return taken;
}

// Admission, restrictions and deferral of a directory host; true when the message is done.
bool directoryGates(Game& g, NetworkRole role, const NetworkMessage& m) {
    obj_ServerController& s = g.ServerController;
    const size_t p = size_t(m.peer);
    // True tells hostMessage to stop, so an unverified peer's message ends here without an answer.
    if (s.PeerAuthStateAR[p] != 4 || s.PeerAuthAccountIDAR[p] <= 0) return true;
    if (role == NetworkRole::PrivateDirectory) {
        const bool bound = s.PeerCampaignHighAR[p] != 0;
        const bool seated = s.PeerLobbyAR[p] >= 0;
        switch (m.type) {
            case 21:
            case 23:
            case 25:
            case 44:
                // A peer already tied to a campaign may not list, create, join or rejoin lobbies.
                // The two requests below are also refused to a peer that is seated in a lobby.
                if (bound) return true;
                break;
            case 32:
            case 42:
                if (bound || seated) return true;
                break;
            default:
                break;
        }
    }
    bool defer = m.type == kMessageOrders || m.type == kMessageUndoSubmission ||
                 m.type == kMessageReleaseControl;
    if (m.type == kMessageLobbyControl && m.size == 28) {
        uint32_t action = 0;
        // Offset 20 is the action: the 12-byte header, then the two halves of the lobby id. A
        // control of another size is not deferred and fails the size check later.
        ByteReader(m.data, m.size).peekU32(20, action);
        // Only actions 6 and 15 wait, and only while the world is busy; other controls go on at
        // once.
        defer = (action == 6 || action == 15) &&
                seamAsk(s.NetworkSeamsSet.scr_ServerWorldBusy, false, g);
    }
    if (!defer) return false;
    // The queue refuses what it cannot take; either way nothing is answered now.
    if (s.NetworkSeamsSet.scr_DirectoryDefer) {
        (void)s.NetworkSeamsSet.scr_DirectoryDefer(g, m.peer, m.data, m.size, m.type);
    } else {
        debugDropped(g, m.type, role, "no deferred request queue in this build");
    }
    return true;
}

void hostMessage(Game& g, NetworkRole role, NetworkMessage m) {
    obj_ServerController& s = g.ServerController;
    m.peer = networkPeerSlotOf(g, m.socket);
    if (m.peer < 0) return;
    // Every message from a known peer is a sign of life, a heartbeat included.
    s.LastPeerSeenAR[size_t(m.peer)] = now(g);
    // This must come before the directory gates, which would discard the very proofs an unverified
    // peer needs to send.
    if (beforeVerification(g, role, m)) return;
    if (role != NetworkRole::PlainHost && directoryGates(g, role, m)) return;
    // The role is asked first, so the size walk runs only for types this role handles.
    if (!networkRoleTakes(role, m.type) || !messageSizeValid(m.type, m.data, m.size, role)) return;
    handOver(g, role, m);
}

}  // namespace

std::optional<NetworkRole> networkRole(Game& g) {
    const obj_ServerController& s = g.ServerController;
    if (s.NetworkMode == 2) return NetworkRole::Client;
    if (s.NetworkMode != 1) return std::nullopt;
    // The private flag counts only while directory hosting is active; on its own it leaves a plain
    // host.
    if (!s.DirectoryHostActive) return NetworkRole::PlainHost;
    return s.PrivateDirectoryHostActive ? NetworkRole::PrivateDirectory
                                        : NetworkRole::PublicDirectory;
}

int networkPeerSlotOf(Game& g, int socket) {
    const obj_ServerController& s = g.ServerController;
    // A negative socket is turned away first, so it cannot match a slot that stores a negative
    // value.
    if (socket < 0) return -1;
    for (int p = peerSlotCount(s); p-- > 0;) {
        if (s.PeerSocketAR[size_t(p)] == socket) return p;
    }
    return -1;
}

void networkDropConnection(Game& g, int socket) {
    if (socket < 0) return;
    // The transport record is keyed by the socket number, so it is cleared before the close, while
    // that number still means this connection.
    scr_NetworkTransportClear(g, socket);
    g.platform.sockets().close(socket);
}

void scr_NetworkPacketEvent(Game& g, int socket, const std::vector<uint8_t>& buffer, size_t size) {
    if (size > buffer.size()) return;
    scr_NetworkPacketEvent(g, socket, buffer.data(), size);
}

void scr_NetworkPacketEvent(Game& g, int socket, const uint8_t* message, size_t size) {
    obj_ServerController& s = g.ServerController;
    if (!message || size < kPacketHeaderSize || size > kMaxMessageSize) return;
    const bool host = s.NetworkMode == 1;
    const bool fromHost = s.NetworkMode == 2 && socket == s.ClientSocket;
    // Nothing a client sends is this large; its connection goes before anything is kept.
    if (host && size > kHostIncomingMessageCap) {
        networkDropConnection(g, socket);
        return;
    }
    PacketHeader h;
    if (!packetHeaderRead(message, size, h) || h.magic != kPacketMagic) return;
    // The build is compared before the transport branch and the peer lookup, so a host answers a
    // mismatched sender even when it holds no slot.
    if (h.buildId != s.BuildID) {
        if (host) {
            sendBuildRejection(g, socket);
        } else if (fromHost) {
            if (s.NetworkSeamsSet.clientBuildMismatch) {
                s.NetworkSeamsSet.clientBuildMismatch(g, h.buildId);
            } else {
                debugDropped(g, h.type, NetworkRole::Client,
                             "another build; no handling in this build");
            }
        }
        return;
    }
    // Any message from the host with the right magic and build counts as progress, even if a later
    // gate drops it.
    if (fromHost) s.ConnectionProgressSeen = now(g);
    if (isTransport(h.type)) {
        transportMessage(g, socket, message, size, h.type);
        return;
    }
    const std::optional<NetworkRole> role = networkRole(g);
    if (!role) return;
    NetworkMessage m{socket, -1, message, size, h.type};
    if (host) {
        hostMessage(g, *role, m);
        return;
    }
    if (!fromHost || !networkRoleTakes(*role, h.type) ||
        !messageSizeValid(h.type, message, size, *role)) {
        return;
    }
    // A client that has proved its device takes nothing but the verdict (or a new challenge)
    // until the private directory has accepted it.
    if (s.PrivateDirectoryClient && s.ClientAuthState != 3 && h.type != 52 && h.type != 54) return;
    handOver(g, *role, m);
}

void networkDispatcherInstall(Game& g) {
    // A reassembled message enters by the same door as a direct one, so its own header, role and
    // size are checked again; passing as chunks earns it no exemption.
    g.global.NetworkTransportPeers.packetEvent = [](Game& game, int socket, const uint8_t* data,
                                                    size_t size) {
        scr_NetworkPacketEvent(game, socket, data, size);
    };
}
