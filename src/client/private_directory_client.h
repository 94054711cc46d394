// The client's side of private-directory admission: answering the challenge (52) with a
// device proof (53) and taking the verdict (54).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "net/message_catalogue.h"

struct Game;

// Answers a whole 76-byte challenge from the host, when this connection expects one.
void scr_PrivateDirectoryAnswer(Game& g, const uint8_t* message, size_t size);
// Takes the accepted value of a 54 for the proof this client sent.
void scr_PrivateDirectoryClientAccepted(Game& g, uint32_t accepted);

// Sends this device's key and its signature over `text` to the host as message `type` (a
// directory proof or a seat proof): the key sent, or "" when nothing was sent; a key service
// that cannot sign says so in the status line.
std::string privateSeatSendKeyProof(Game& g, uint32_t type, const std::string& text);

// The client's handlers of 52 and 54.
std::vector<NetworkHandlerRow> privateDirectoryClientHandlers();
