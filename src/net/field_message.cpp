/*
 * Packs the fields behind a fresh header; an empty list sends the header alone.
 */
#include "net/field_message.h"

#include "net/network_transport.h"
#include "platform/byte_buffer.h"

bool networkSendFields(Game& g, int socket, uint32_t type, std::initializer_list<uint32_t> fields) {
    ByteBuffer b = scr_NetworkPacket(g, type);
    for (uint32_t f : fields) b.writeU32(f);
    return scr_NetworkSend(g, socket, b);
}
