// A directory client's lobby requests: create a lobby (23), join or rejoin one (25, 44), a
// lobby control (27) and opening a stored campaign (34). Each writer appends the fields after
// the header; each reader checks the whole message and writes `out` only on success.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class ByteBuffer;

// The galaxy's name (1 to 24 printable characters) and the creator's (3 to 24).
struct LobbyCreateRequest {
    std::string galaxy, player;
};
void lobbyCreateWrite(ByteBuffer& out, const LobbyCreateRequest& m);
bool lobbyCreateRead(const uint8_t* data, size_t size, LobbyCreateRequest& out);

// The lobby's id and the joining player's name (3 to 24 printable characters).
struct LobbyJoinRequest {
    uint32_t high = 0, low = 0;
    std::string player;
};
void lobbyJoinWrite(ByteBuffer& out, const LobbyJoinRequest& m);
bool lobbyJoinRead(const uint8_t* data, size_t size, LobbyJoinRequest& out);

// The lobby's id, the action and its value: exactly 28 bytes.
struct LobbyControlRequest {
    uint32_t high = 0, low = 0, action = 0, value = 0;
};
void lobbyControlWrite(ByteBuffer& out, const LobbyControlRequest& m);
bool lobbyControlRead(const uint8_t* data, size_t size, LobbyControlRequest& out);

// The stored campaign's id: exactly 20 bytes.
struct ResumeOpenRequest {
    uint32_t high = 0, low = 0;
};
void resumeOpenWrite(ByteBuffer& out, const ResumeOpenRequest& m);
bool resumeOpenRead(const uint8_t* data, size_t size, ResumeOpenRequest& out);
