/*
 * Puts the server controller into its start-up state and writes a short debug trace of the
 * connection. The initialiser works out the server address from defaults, environment and ini
 * file, starts the identity, save, sign-in and port mapping parts, and then resets session and
 * slots through helpers. Its order matters, because several later fields copy earlier ones. The
 * trace reads the mode and sign-in fields that the initialiser clears, and keeps its own counter
 * and last state in the same controller.
 */
#include "host/network_init.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "accounts/local_identity.h"
#include "accounts/remembered_signin.h"
#include "accounts/shared_auth_session.h"
#include "client/resume_polling.h"
#include "game.h"
#include "host/port_mapper.h"
#include "net/host_address.h"
#include "net/packet_header.h"
#include "net/seat_ids.h"
#include "platform/ini.h"
#include "storage/data_root.h"
#include "storage/private_seat_files.h"

namespace {

// A port read from the ini: rounded down; anything outside 1..65535 is the default.
int iniPort(const IniFile& ini, const std::string& section, const std::string& key, int fallback) {
    // The fallback serves a missing key, while a value out of range gives the default port
    // instead. 8080.9 becomes 8080 and 0.5 becomes 0, hence the default; a NaN fails both
    // comparisons and ends there too.
    const double v = std::floor(ini.readReal(section, key, fallback));
    return v >= 1 && v <= 65535 ? int(v) : kDefaultGamePort;
}

// The host address and port must be set before this runs, since they are the defaults for missing
// keys. The result of opening the file is ignored because each read brings its own default.
void readNetworkIni(Game& g, bool internal) {
    obj_ServerController& s = g.ServerController;
    s.NetworkSettingsPath = internal ? "QuorvaneInternalNetwork.ini" : "QuorvaneNetwork.ini";
    IniFile ini;
    (void)ini.open(g.platform.files(), g.platform.settingsPath(s.NetworkSettingsPath));
    s.HostAddress = ini.readString("Network", "LastHost", s.HostAddress);
    s.HostPort = iniPort(ini, "Network", "LastPort", s.HostPort);
    // The join fields copy the values just read, so they start equal to the host fields.
    s.LastJoinAddress = s.HostAddress;
    s.LastJoinPort = s.HostPort;
    s.RecentHostCount = 0;
    for (int i = 0; i < kRecentHostRows; ++i) {
        const std::string n = std::to_string(i + 1);
        const size_t r = size_t(i);
        s.RecentHostAddressAR[r] = ini.readString("RecentHosts", "Address" + n, "");
        s.RecentHostPortAR[r] = iniPort(ini, "RecentHosts", "Port" + n, kDefaultGamePort);
        s.RecentHostGalaxyAR[r] = ini.readString("RecentHosts", "Galaxy" + n, "");
        s.RecentHostIntentAR[r] = ini.readReal("RecentHosts", "Intent" + n, 1);
        s.RecentHostUsedAR[r] = ini.readReal("RecentHosts", "Used" + n, 0);
        // Counts filled rows, not the last one used: addresses in rows 1 and 3 give 2, so the
        // count is no index limit for the list. Keys in the file are numbered from 1, the arrays
        // from 0.
        if (!s.RecentHostAddressAR[r].empty()) ++s.RecentHostCount;
    }
}

// The host operator's choice in the settings file: 1 serves cheats to every seat, not only
// in a solo or development game. Anything but 0 or 1 is a hand-edit's noise and means off.
bool readCheatsSetting(Game& g) {
    IniFile ini;
    (void)ini.open(g.platform.files(), g.platform.settingsPath("HalvexSettings.ini"));
    return ini.readReal("Settings", "PlayerCheatsAllowed", 0) == 1;
}

// Progress is stamped with the present time, so a wait measured from it begins at the reset and
// not at clock zero. Sockets take -1 for none.
void resetClientConnection(obj_ServerController& s, int64_t now) {
    s.ServerSocket = -1;
    s.HostListenRefused = false;
    s.ClientSocket = -1;
    s.ClientConnectionReady = false;
    s.ClientRegistrationConfirmed = false;
    s.ProfileSent = false;
    s.ClientKeswynAuthentication = false;
    s.ConnectionProgressSeen = now;
    s.ConnectionRetryAvailable = false;
    s.ConnectionRetryIntent = 0;
    s.ConnectionRetryName.clear();
    s.ConnectionHostRemembered = false;
    s.UploadAfterReconnect = false;
    s.ReconnectCampaignHigh = 0;
    s.ReconnectCampaignLow = 0;
    s.ReconnectTurn = 0;
    s.ReconnectMissedTurn = 0;
    s.ReconnectDispositionKnown = false;
    s.ReconnectPriorAccepted = false;
    s.JoinIntent = 0;
}

void resetSessionAndTurnEngine(obj_ServerController& s) {
    s.LoadedCampaign = false;
    s.GalaxyName.clear();
    s.SoloNPCMode = false;
    s.NPCsEnabled = true;
    s.OpponentVisibilityMode = 0;
    s.TurnTimeLimitDays = 1;
    s.TurnDeadlineTurn = 0;
    s.TurnDeadlineDateTime = 0;
    s.LastAutoPassAttemptMS = 0;
    s.CurrentResolvingPlayerID = 0;
    s.TurnOrderCount = 0;
    s.CampaignTerminal = false;
    s.CampaignTerminalReason = 0;
    s.CampaignWinnerPlayerID = 0;
    s.PostHumanContinuationEnabled = false;
    s.PostHumanContinuationActive = false;
    s.PostHumanStartTurn = 0;
    s.PostHumanRoundsResolved = 0;
    s.GalaxyGenerationError.clear();
    s.NPCBackgroundProcessing = false;
    s.NPCAuditLastError.clear();
    s.DevelopmentMode = false;
    // Assigning through the base class replaces just that part of the controller with its defaults
    // and leaves the rest alone. A field added to that struct is reset here without a line of its
    // own.
    static_cast<NetworkScreenState&>(s) = NetworkScreenState{};
    sessionMenusReset(s);
}

// Clears one slot in all its roles: connection and binding, player identity and lobby choices,
// turn results, and NPC planning. The index must lie within the peer slots.
void resetSlot(Game& g, size_t i, int64_t now) {
    obj_ServerController& s = g.ServerController;
    s.PeerSocketAR[i] = -1;
    s.LastPeerSeenAR[i] = now;
    s.PeerAcceptedMSAR[i] = now;
    s.PeerCampaignHighAR[i] = 0;
    s.PeerCampaignLowAR[i] = 0;
    s.PeerCampaignPlayerAR[i] = 0;
    s.PeerCampaignTurnAR[i] = 0;
    s.PeerOpaqueHighAR[i] = 0;
    s.PeerOpaqueLowAR[i] = 0;
    s.PeerAuthKeyAR[i] = 0;
    s.PeerAuthStateAR[i] = 0;
    // The same empty marks that moveConnection leaves behind: -1 for the socket and the request, 0
    // for key and state.
    s.PeerAuthRequestIDAR[i] = -1;
    s.PeerAuthChallengeIDAR[i].clear();
    s.PeerAuthRedeemSecretAR[i].clear();
    s.PeerAuthAccountIDAR[i] = 0;
    s.PeerAuthDeadlineMSAR[i] = 0;
    s.PrivateDirectoryOriginalGuestAR[i] = 0;

    s.PlayerNameAR[i].clear();
    s.PlayerIdentityKindAR[i] = 0;
    s.PlayerIdentityHighAR[i] = 0;
    s.PlayerIdentityLowAR[i] = 0;
    s.PlayerOpaqueHighAR[i] = 0;
    s.PlayerOpaqueLowAR[i] = 0;
    s.ConnectedAR[i] = false;
    s.LobbyReadyAR[i] = false;
    s.LobbyRaceIDAR[i] = 0;
    // Gives each slot a palette of its own to begin with: slot 0 gets 1, slot 1 gets 2.
    s.PlayerPaletteAR[i] = int(i) + 1;
    s.PlayerTrimAR[i] = 0;
    s.PlayerHighlightAR[i] = 0;
    s.TurnPlayerAR[i] = false;
    s.SubmittedAR[i] = false;
    s.PlayerControlReleaseAR[i].clear();

    s.OrderCountAR[i] = 0;
    s.ResultCountAR[i] = 0;
    s.DefenseResultCountAR[i] = 0;
    s.ResultTurnAR[i] = 0;
    s.PlayerTurnResolvedAR[i] = false;
    s.PlayerTurnOrderAR[i] = 0;
    s.TurnOrderPlayerAR[i] = -1;
    s.PlayerGMIntelAR[i] = false;
    // The world's array has its own length, which may be shorter than the slots; those beyond it
    // are skipped.
    if (i < g.WorldState.PlayerScrapAR.size()) g.WorldState.PlayerScrapAR[i] = 0;

    s.NPCEvaluationTurnAR[i] = 0;
    s.NPCOriginalHomeStarAR[i] = -1;
    s.NPCPlanTurnAR[i] = 0;
    s.NPCPlanCreditsAR[i] = 0;
    s.NPCPlanEraAR[i] = 1;
    s.NPCPlanAuditNameAR[i].clear();
    s.NPCAuditPendingTextAR[i].clear();
}

}  // namespace

// The clock is read once, so all time stamps set here agree. Address sources run from weakest to
// strongest, each overwriting the one before, and the slots are reset near the end.
void scr_NetworkInit(Game& g) {
    obj_ServerController& s = g.ServerController;
    Environment& env = g.platform.env();
    const int64_t now = g.platform.clock().runMs();

    static_cast<NetworkConnectionTrace&>(s) = NetworkConnectionTrace{};
    s.CombatEventSequence = 0;
    for (std::string& r : s.PlayerControlReleaseAR) r.clear();
    s.GalaxyGenerationError.clear();

    // The default server, then the environment's, then the last host joined.
    const bool internal =
        g.platform.files().exists(pathJoin(env.programDir(), kInternalChannelMarker));
    s.HostAddress = kDefaultServerAddress;
    s.GameListenPort = kDefaultGamePort;
    s.HostPort = internal ? kInternalChannelPort : kDefaultGamePort;
    const std::string gameHost = env.get("QUORVANE_GAME_HOST");
    if (!gameHost.empty()) {
        const std::string host = scr_NetworkNormalizeHostAddress(g, gameHost);
        if (!host.empty()) {
            s.HostAddress = host;
            // The normaliser leaves the port it parsed in a shared field, so it is taken straight
            // after the call. A host that does not normalise keeps both the default address and
            // its port.
            s.HostPort = s.ParsedHostPort;
        }
    }
    // Copied before the ini file is read, so this pair keeps the default or environment server
    // whatever host was joined last.
    s.KeswynHostAddress = s.HostAddress;
    s.KeswynHostPort = s.HostPort;
    readNetworkIni(g, internal);
    s.DetectedHostAddress = scr_DetectLocalIPv4(g);
    // Put back to the default so that the port parsed from the environment does not linger in the
    // shared field.
    s.ParsedHostPort = kDefaultGamePort;

    scr_LocalIdentityInit(g);
    scr_SaveInit(g);

    s.BuildID = kBuildID;
    s.ReleaseBuildID = kReleaseBuildID;

    s.NetworkMode = 0;
    s.DirectoryHostActive = false;
    s.PrivateDirectoryHostActive = false;
    s.PrivateDirectorySavedRoot.clear();
    s.PrivateSeatRequestSerial = 0;
    scr_PrivateSeatReset(g);
    s.SessionPhase = 0;
    resetClientConnection(s, now);
    // In milliseconds: ten heartbeats of 2 seconds fit into the peer timeout of 20 seconds.
    s.ConnectionHeartbeatMS = 2000;
    s.ConnectionHandshakeTimeoutMS = 12000;
    s.ConnectionPeerTimeoutMS = 20000;
    // Player ids are slot plus one, so 1 belongs to the host's slot 0 and the next is 2.
    s.NextPlayerID = 2;
    s.MaxHumanPlayers = kPeerSlotCount;

    (void)scr_SharedAuthInit(g);
    (void)scr_SharedAuthRememberInit(g);
    // Starts at 1 because an empty slot holds key 0.
    s.NextPeerAuthKey = 1;
    s.ClientAuthState = 0;
    s.ClientAuthRequestID = -1;
    s.ClientAuthChallengeID.clear();

    s.GameSectorWidth = 5;
    s.GameSectorHeight = 5;
    s.GameSectorCount = s.GameSectorWidth * s.GameSectorHeight;
    // The seat capacity follows from the sector count, here 5 times 5 or 25. The directory
    // defaults below copy these values and so have to come after them.
    s.NetworkSeatCapacity = networkSeatCapacity(s.GameSectorCount);
    s.DirectoryDefaultSectorWidth = s.GameSectorWidth;
    s.DirectoryDefaultSectorHeight = s.GameSectorHeight;
    s.DirectoryDefaultSectorCount = s.GameSectorCount;
    s.DirectoryDefaultSeatCapacity = s.NetworkSeatCapacity;
    s.LastBroadcast = now;
    resetSessionAndTurnEngine(s);
    s.RosterPlayerCount = 0;
    s.HumanPlayerCount = 0;
    s.PlayerCheatsAllowed = readCheatsSetting(g);
    s.HostParticipates = true;
    s.HostPlayerSlot = 0;
    s.LocalPlayerID = 0;
    s.DedicatedStartupPending = env.get("QUORVANE_DEDICATED_HOST") == "1" ||
                                env.get("QUORVANE_PRIVATE_DIRECTORY_HOST") == "1";
    s.DirectoryClientFeatureEnabled = true;
    s.HostUPnPEnabled = false;
    s.HostUPnPDevelopmentGate = false;
    // Taken after the ini file was read, so the pending join starts at the last host when one is
    // stored.
    s.PendingJoinAddress = s.HostAddress;
    s.PendingJoinPort = s.HostPort;

    (void)scr_PortMapperInit(g);
    s.ProfileSent = false;
    s.InboxImportMode = false;
    s.LastInboxProcess = double(now);

    for (size_t i = 0; i < size_t(kPeerSlotCount); ++i) resetSlot(g, i, now);

    s.DirectoryHostActive = false;
    s.OfficialNotificationsEnabled = env.get("QUORVANE_OFFICIAL_NOTIFICATIONS") == "1";
    // Replaces the whole directory client part with its defaults, as the casts above do for
    // theirs.
    static_cast<NetworkDirectoryClient&>(s) = NetworkDirectoryClient{};
    sessionMenuClose(s, SessionMenu::DirectoryDestination);
    s.DirectoryResumePending = false;
    scr_ClientResumeReset(g);
}

// Kind 0 logs the connection state, 1 a socket event and 2 an HTTP result; other kinds are
// ignored. Data events log sizes and header numbers, not the bytes themselves.
void scr_AndroidConnectionTrace(Game& g, int kind, const ConnectionTraceEvent& event) {
    obj_ServerController& s = g.ServerController;
    Logger& log = g.platform.log();
    if (kind == 0) {
        const std::string state =
            std::to_string(s.NetworkMode) + "," + (s.ClientConnectionReady ? "1" : "0") + "," +
            std::to_string(s.ClientAuthState) + "," + (s.ClientRegistrationConfirmed ? "1" : "0");
        // Logs a state just when it differs from the last, so calling this repeatedly adds no
        // lines. Mode 2 with a ready connection, auth state 0 and no confirmation reads 2,1,0,0.
        if (state == s.AndroidConnectionLastState) return;
        s.AndroidConnectionLastState = state;
        log.debug("QVNet state=" + state + " build=" + std::to_string(s.BuildID));
        // A changed state in mode 2 opens a new allowance of event lines.
        if (s.NetworkMode == 2) s.AndroidConnectionTraceCount = 0;
        return;
    }
    if (kind != 1 && kind != 2) return;
    // Bounds the event lines between two such resets; state lines are not counted. The count rises
    // before the null test below, so an event call without a network event uses up one too.
    if (s.AndroidConnectionTraceCount >= kConnectionTraceEvents) return;
    ++s.AndroidConnectionTraceCount;
    if (kind == 2) {
        log.debug("QVNet http=" + std::to_string(event.httpCompletion) + "," +
                  std::to_string(event.httpStatus));
        return;
    }
    if (!event.network) return;
    const SocketEvent& e = *event.network;
    log.debug("QVNet event=" + std::to_string(int(e.kind)));
    if (e.kind != SocketEventKind::Data) return;
    log.debug("QVNet bytes=" + std::to_string(e.bytes.size()));
    PacketHeader h;
    // Data too short or otherwise unreadable as a header ends the trace after its size line.
    if (!packetHeaderRead(e.bytes.data(), e.bytes.size(), h)) return;
    // With a foreign magic number the build and type fields mean nothing, so they are not logged.
    if (h.magic != kPacketMagic) {
        log.debug("QVNet invalid_header");
    } else {
        log.debug("QVNet header=" + std::to_string(h.buildId) + "," + std::to_string(h.type));
    }
}
