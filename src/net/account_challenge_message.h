// The account challenge messages (18: the host's offer, 19: the client's approval): the
// challenge id as a u32-length text of 1 to 128 characters from 33 to 126.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/byte_buffer.h"

struct Game;

// Message 18 or 19 with the challenge id; empty when the type or the id cannot be written.
std::optional<ByteBuffer> scr_SharedAuthChallengePacket(Game& g, uint32_t type,
                                                        const std::string& challengeId);

// The one reader of both: the challenge id, or empty unless the size is 17 to 144, the
// length 1 to 128 equals size - 16 and every character is 33 to 126.
std::string scr_SharedAuthReadChallengePacket(const uint8_t* data, size_t size);
