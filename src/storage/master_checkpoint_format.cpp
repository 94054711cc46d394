#include "storage/master_checkpoint_format.h"

#include "platform/files.h"

namespace {

// A checkpoint has a hundred thousand records: each tag is found by a hash of a few of its
// characters in a table made at compile time, then compared once.
constexpr size_t kSlots = 128;
constexpr uint8_t kEmpty = 0xFF;
static_assert(kMasterRecordCount < kSlots / 2 && kMasterRecordCount < kEmpty);

constexpr size_t slotOf(std::string_view tag) {
    const auto c = [&](size_t i) { return size_t(uint8_t(tag[i])); };
    return (tag.size() * 131 + c(0) * 31 + c(tag.size() / 2) * 7 + c(tag.size() - 1)) % kSlots;
}

constexpr std::array<uint8_t, kSlots> makeSlots() {
    std::array<uint8_t, kSlots> slots{};
    for (uint8_t& s : slots) s = kEmpty;
    for (size_t r = 0; r < kMasterRecordCount; ++r) {
        size_t at = slotOf(kMasterRecords[r].tag);
        while (slots[at] != kEmpty) at = (at + 1) % kSlots;
        slots[at] = uint8_t(r);
    }
    return slots;
}

constexpr std::array<uint8_t, kSlots> kSlotRecord = makeSlots();

}  // namespace

std::optional<MasterRecord> masterRecordOf(std::string_view tag) {
    if (tag.empty()) return std::nullopt;
    for (size_t at = slotOf(tag);; at = (at + 1) % kSlots) {
        const uint8_t r = kSlotRecord[at];
        if (r == kEmpty) return std::nullopt;
        if (kMasterRecords[r].tag == tag) return MasterRecord(r);
    }
}

std::string masterFileName(std::string_view kind) {
    return "Master_" + std::string(kind) + ".hxl";
}

std::string saveMasterPath(const std::string& campaignRoot, int round, std::string_view kind) {
    return pathJoin(campaignRoot, "Host/Turn" + std::to_string(round)) + "/" + masterFileName(kind);
}
