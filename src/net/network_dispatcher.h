// The message dispatcher: the gates every received message passes (size, magic, build, the
// transport's own messages, the sending peer, the exchanges before verification, the
// directory's admission and deferral) before the handler its role registered takes it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "net/message_catalogue.h"

struct Game;

// Handles one whole message that arrived on `socket` (a peer's connection on a host,
// ClientSocket on a client). Reads the first `size` bytes of the buffer, never keeps it, and
// may answer on the socket. Dropped messages change nothing but the peer's last-seen time.
void scr_NetworkPacketEvent(Game& g, int socket, const uint8_t* message, size_t size);
// The same for a buffer that may hold fewer bytes than `size` claims (then dropped).
void scr_NetworkPacketEvent(Game& g, int socket, const std::vector<uint8_t>& buffer, size_t size);

// The role this program receives messages in, or none outside hosting and the client.
std::optional<NetworkRole> networkRole(Game& g);

// The peer slot that holds the socket (the last one if several), or -1.
int networkPeerSlotOf(Game& g, int socket);

// Closes a connection at once with its transport record; its disconnect event lets the slot
// go. Used for a peer that broke a rule before anything was allocated for it.
void networkDropConnection(Game& g, int socket);

// Hands completed chunked messages to the dispatcher.
void networkDispatcherInstall(Game& g);
