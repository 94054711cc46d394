// BufferTable: the program's byte buffers by handle (the runtime's buffer pool).
#pragma once
#include <memory>
#include <vector>

#include "platform/byte_buffer.h"

struct BufferTable {
    std::vector<std::unique_ptr<ByteBuffer>> slots;
    // The lowest free handle, holding a new empty buffer.
    int create();
    ByteBuffer* get(int handle);
    bool exists(int handle) const;
    bool remove(int handle);
};
