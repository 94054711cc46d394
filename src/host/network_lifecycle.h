// The connection life cycle: the networking event as a host and as a client, letting one
// peer slot go (with a new lobby closed up behind the leaver), and closing the whole network.
#pragma once

struct Game;

// Connections a directory's listener takes past its slots: room for newcomers in one poll,
// each taking the slot of a connection that has not registered.
inline constexpr int kDirectoryAdmissionHeadroom = 32;
struct SocketEvent;

// Handles one networking event (a connection, a disconnection or data).
void scr_NetworkEvent(Game& g, const SocketEvent& event);
// Lets a host's peer slot go: its socket closed, its state cleared, the others told.
void scr_NetworkDisconnect(Game& g, int peer);
// Closes every socket and resets the connection state; NetworkMode is left to the caller.
void scr_NetworkClose(Game& g, bool keepAccountSession = false);

// Opens the host's listener on GameListenPort for `clients` connections (ServerSocket); it
// takes no frame above the largest message a client sends; a directory's also bounds how fast
// one address may open connections. False when it cannot be opened.
bool networkHostListen(Game& g, int clients, bool directory = false);

// A client's failed connection handled elsewhere: a pairing that was waiting ends in the
// directory's destination screen, or the resume of a saved galaxy takes the failure over.
bool networkClientFailureTakenOver(Game& g);
// The client's side of a lost connection: the socket and its record gone, the connection,
// verification and directory client flags cleared. Returns whether this was a directory client.
bool networkClientConnectionCleanUp(Game& g);
// The client holds a campaign: an id, a seat and a round.
bool networkClientHoldsCampaign(Game& g);
// A client without a campaign goes back to the menus, to the screen its purpose came from.
void networkClientBackToMenus(Game& g, bool wasDirectoryClient);
// A client with a campaign keeps it offline (NetworkMode 4).
void networkClientGoOffline(Game& g);
