/*
 * Handles are indexes into a vector of owned buffers. A removed slot stays in place as null, so
 * the other handles keep their meaning, and the next create fills the lowest such gap.
 */
#include "platform/buffer_table.h"

int BufferTable::create() {
    for (size_t i = 0; i < slots.size(); ++i) {
        if (!slots[i]) {
            slots[i] = std::make_unique<ByteBuffer>();
            return int(i);
        }
    }
    slots.push_back(std::make_unique<ByteBuffer>());
    return int(slots.size() - 1);
}

ByteBuffer* BufferTable::get(int handle) {
    if (handle < 0 || size_t(handle) >= slots.size()) return nullptr;
    return slots[size_t(handle)].get();
}

bool BufferTable::exists(int handle) const {
    return handle >= 0 && size_t(handle) < slots.size() && slots[size_t(handle)];
}

bool BufferTable::remove(int handle) {
    if (!exists(handle)) return false;
    slots[size_t(handle)].reset();
    return true;
}
