// Seams of networking: the operations of other subsystems that the network start-up, life
// cycle, step, dispatcher and host loop call, registered by those subsystems at start-up.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

struct Game;

// A device pairing route saved for the host endpoint: the identity and campaign a profile
// then names.
struct PairSavedRoute {
    uint32_t kind = 0, identityHigh = 0, identityLow = 0, campaignHigh = 0, campaignLow = 0;
};

// Each member stands for the operation it is named after and is set by the subsystem that
// owns it. An unset member means that operation is not in this build: a caller skips it and
// never acts as if it had run (a question it would answer is answered "no": nothing pending,
// nothing taken over, nothing started).
struct NetworkSeams {
    // Start-up and addresses.
    std::function<std::string(Game&, const std::string&)> scr_NetworkNormalizeHostAddress;
    std::function<std::string(Game&)> scr_DetectLocalIPv4;
    std::function<void(Game&)> scr_LocalIdentityInit;
    std::function<void(Game&)> scr_SharedAuthInit;
    std::function<void(Game&)> scr_SharedAuthRememberInit;
    std::function<void(Game&)> scr_PrivateSeatReset;
    std::function<void(Game&)> scr_PortMapperInit;

    // Connections coming and going.
    std::function<void(Game&, int socket)> scr_PrivateSeatForgetRequest;
    std::function<bool(Game&, int peer)> scr_PrivateDirectoryChallenge;
    std::function<bool(Game&, int peer)> scr_SharedAuthPendingPeerBegin;
    std::function<void(Game&, int peer)> scr_SharedAuthPendingPeerClear;
    // The title's play menu with the saved-galaxy choice open again (a directory client that
    // was opening saved galaxies when its connection ended).
    std::function<void(Game&)> titleResumeReturn;
    std::function<bool(Game&, const std::string& name)> scr_NetworkSubmitProfile;
    // A peer's deferred directory requests; peer -1 for every peer.
    std::function<void(Game&, int peer)> scr_DirectoryDeferredClear;
    // The lobby that still exists after the peer's seat was released, or -1.
    std::function<int(Game&, int peer)> scr_ServerLobbyReleasePeer;
    std::function<bool(Game&, int lobby)> scr_ServerLobbyBroadcast;
    // Sends a newly verified directory peer the lobby notices stored for it.
    std::function<bool(Game&, int peer)> scr_ServerLobbyNoticeFlush;
    std::function<void(Game&)> scr_DirectoryStartupReset;
    // Asks the port mapper, when it is available, to remove its mapping.
    std::function<void(Game&)> scr_PortMapperRequestRemoval;
    // The account subsystem's share of closing the network: the remembered sign-in hand-over
    // (names blocked for a restart, an uncertain request abandoned, the store released).
    std::function<void(Game&)> sharedAuthRememberRelease;
    std::function<void(Game&)> scr_SharedAuthClearSession;
    std::function<void(Game&)> scr_SharedAuthRequestClearAll;

    // The network step.
    std::function<void(Game&)> scr_PrivateSeatStep;
    std::function<void(Game&)> scr_ClientReleaseControlStep;
    std::function<void(Game&, const std::string& command)> scr_NetworkCommand;
    // Ends the intro and title presentation (the menus are left for the host screens).
    std::function<void(Game&)> endStartupPresentation;
    std::function<void(Game&)> scr_UpdateLayout;
    std::function<void(Game&)> scr_AccountLoginStep;
    std::function<void(Game&)> scr_PortMapperStep;
    std::function<void(Game&)> scr_SharedAuthPendingPeerStep;
    // The time-outs of account-service requests that the step watches (remembered sign-in,
    // revocation, notification preferences).
    std::function<void(Game&)> sharedAuthRequestTimeouts;
    // Starts port discovery when the mapper is available and has not started it.
    std::function<void(Game&)> scr_PortMapperDiscover;
    std::function<bool(Game&)> scr_DirectoryDeferredStep;
    std::function<void(Game&)> scr_ServerDeadlineRunDue;
    std::function<void(Game&)> scr_ServerLobbyTick;
    std::function<bool(Game&, double high, double low)> scr_ProcessOneInboxCampaign;
    std::function<bool(Game&, const std::string& action)> scr_ClientDirectorySend;
    // A pending seat proof or device pairing for this socket (Profile waits, admission waits).
    std::function<bool(Game&, int socket)> privateSeatPending;
    // The pairing route saved for this host endpoint and campaign (high 0: the latest), recorded
    // with this device's current key; false when none.
    std::function<bool(Game&, uint32_t campaignHigh, PairSavedRoute& out)>
        scr_PrivatePairSavedRoute;
    // The seat proof gate of a profile: false when it held the message (a proof was asked
    // for) or refused the peer; true to go on.
    std::function<bool(Game&, int peer, const uint8_t* data, size_t size, uint32_t high,
                       uint32_t low, uint32_t opaqueHigh, uint32_t opaqueLow,
                       const std::string& galaxy, const std::string& label)>
        scr_PrivateSeatGate;

    // The dispatcher.
    std::function<bool(Game&)> scr_ServerWorldBusy;
    std::function<bool(Game&, int peer, const uint8_t* data, size_t size, uint32_t type)>
        scr_DirectoryDefer;
    std::function<int(Game&, const std::string& challenge, const std::string& secret, int key)>
        scr_SharedAuthBeginChallengeRedeem;
    // The client's handling of a message of another build from its host.
    std::function<void(Game&, uint32_t build)> clientBuildMismatch;

    // The host object's events.
    std::function<void(Game&)> scr_AndroidPushStep;
    std::function<void(Game&)> scr_AccountStartupInit;
    std::function<void(Game&)> scr_AccountStartupStep;
    std::function<void(Game&)> scr_ServerLobbyInit;
    std::function<void(Game&)> scr_DirectoryStartupStep;
    // The push bridge stops at game end.
    std::function<void(Game&)> pushShutdown;
    std::function<void(Game&)> portMapperShutdown;
};

// Runs a seam when it is set.
template <class F, class... A>
void seamRun(const F& f, A&&... a) {
    if (f) f(std::forward<A>(a)...);
}
// A seam's answer, or `absent` when the operation is not in this build.
template <class R, class F, class... A>
R seamAsk(const F& f, R absent, A&&... a) {
    return f ? R(f(std::forward<A>(a)...)) : absent;
}
