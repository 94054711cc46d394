// Fuzzes the combat replay validator and section lookup with arbitrary replay texts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "replay/combat_replay_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const bool valid = combatReplayValidate(text, 22, 9);
    const std::string_view section = replaySectionView(text, "HX2");
    if (!section.empty() &&
        (section.substr(0, 4) != "HX2;" || section.find('~') != std::string_view::npos))
        __builtin_trap();
    // Whatever follows the next "~" never changes the verdict.
    std::string extended(text);
    extended += "~GV1;Z;";
    if (combatReplayValidate(extended, 22, 9) != valid) __builtin_trap();
    return 0;
}
