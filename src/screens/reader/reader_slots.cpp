#include "screens/reader/reader_slots.h"

const ReaderKindSlots& readerKindSlots() {
    static const ReaderKindSlots slots{};
    return slots;
}
