// The client's side of a server directory: its eight requests, the validation and apply of
// the lobby list, create and join results, lobby snapshot and membership list, the handling
// of the directory's other replies, and the directory verbs.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include <optional>
#include <string>
#include <string_view>
#include "net/message_catalogue.h"

struct Game;

// Actions "List", "ResumeList", "Resume", "Create", "RejoinLobby", "Join", "Control"; the
// control value is required by "Control" only. True when the message went out.
bool scr_ClientDirectorySend(Game& g, std::string_view action, int value = 0,
                             std::optional<uint32_t> controlValue = std::nullopt);
// Validates a LobbyList (22), LobbyCreateResult (24), LobbyJoinResult (26) or LobbySnapshot
// (28) whole, then applies it; false leaves every field as it was.
bool scr_ClientDirectoryApply(Game& g, const uint8_t* message, size_t size, uint32_t type);
// The same for a MembershipList (43).
bool scr_ClientLobbyMembershipApply(Game& g, const uint8_t* message, size_t size);

// A directory verb of the client screens; false when the verb is not one of them.
bool clientDirectoryVerb(Game& g, std::string_view verb, double value);

// The client's directory reply handlers.
std::vector<NetworkHandlerRow> directoryClientHandlers();
