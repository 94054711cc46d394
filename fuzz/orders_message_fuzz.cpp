// Feeds arbitrary bytes to the orders message reader, both as the dispatcher reads it and as the
// host's acceptance does (header and field ranges left to it): it must never read past its
// input, and whatever it accepts must write back to the very same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "net/orders_message.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    OrdersMessage m;
    if (ordersMessageRead(data, size, m, {.type = 0})) {
        std::vector<uint8_t> again = ordersMessageBytes(m);
        if (again.size() != size || std::memcmp(again.data(), data, size) != 0) std::abort();
    }
    OrdersMessage lenient;
    if (ordersMessageRead(data, size, lenient, {.header = false, .fieldRange = false})) {
        // The writer always puts the magic first; every byte after it must come back.
        std::vector<uint8_t> again = ordersMessageBytes(lenient);
        if (again.size() != size || std::memcmp(again.data() + 4, data + 4, size - 4) != 0)
            std::abort();
    }
    UndoSubmissionRequest u;
    if (undoSubmissionRequestRead(data, size, u)) {
        std::vector<uint8_t> again = undoSubmissionRequestBytes(u);
        if (again.size() != size || std::memcmp(again.data(), data, size) != 0) std::abort();
    }
    return 0;
}
