// Messages that are the header and a few u32 fields: answers, statuses and small requests.
#pragma once
#include <cstdint>
#include <initializer_list>

struct Game;

// Sends the header of `type` and then each field, in order; true when sent.
bool networkSendFields(Game& g, int socket, uint32_t type, std::initializer_list<uint32_t> fields);
