// The master checkpoint's format: its header, file names, and every record's tag and fields.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sim/order_row.h"
#include "sim/result_row.h"

inline constexpr int kMasterFormatVersion = 6;
inline constexpr const char* kMasterBeginningState = "BeginningState";
inline constexpr const char* kMasterOrdersAddendum = "OrdersAddendum";

// Every record a checkpoint holds, in the order the writer first writes each.
enum class MasterRecord : uint8_t {
    Header,
    SaveDateTime,
    Campaign,
    GalaxyName,
    State,
    NPCCustomCatalog,
    HumanCustomEnabled,
    MapGen,
    RandomSeed,
    Server,
    TurnTimer,
    OpponentVisibility,
    TurnOrder,
    Host,
    PostHuman,
    GMIntel,
    PeakStars,
    PlayerColor,
    Player,
    HumanCustom,
    ControlRelease,
    NPCHome,
    NPCPlan,
    KnownStar,
    KnownConnections,
    CurrentIntel,
    Ship,
    Race,
    Star,
    StarShip,
    StarStructure,
    Link,
    PlayerLogMeta,
    Order,
    Result,
    DefenseResult,
    ResultFleet,
    DefenseFleet,
    ResultReplay,
    DefenseReplay,
    CombatState,
    CombatCard,
    NPCIntel,
    NPCIntelEnd,
    End,
};
inline constexpr size_t kMasterRecordCount = size_t(MasterRecord::End) + 1;

// Which part of the loader stages a record.
enum class MasterRecordGroup : uint8_t { Campaign, Seat, Galaxy, Report };

// The fields of a record whose count depends on its content.
inline constexpr int kMasterFieldsVary = -1;

struct MasterRecordFormat {
    std::string_view tag;
    int fields;  // after the tag, as the writer writes them; kMasterFieldsVary when it depends
    MasterRecordGroup group;
};

// Indexed by MasterRecord.
inline constexpr std::array<MasterRecordFormat, kMasterRecordCount> kMasterRecords = {{
    {"HALVEX_MASTER", 2, MasterRecordGroup::Campaign},
    {"SAVEDATETIME", 1, MasterRecordGroup::Campaign},
    {"CAMPAIGN", 2, MasterRecordGroup::Campaign},
    {"GALAXYNAME", 1, MasterRecordGroup::Campaign},
    {"STATE", 6, MasterRecordGroup::Campaign},
    {"NPCCUSTOMCATALOG", 1, MasterRecordGroup::Campaign},
    {"HUMANCUSTOMENABLED", 1, MasterRecordGroup::Campaign},
    {"MAPGEN", 1, MasterRecordGroup::Campaign},
    {"RANDOMSEED", 1, MasterRecordGroup::Campaign},
    {"SERVER", 6, MasterRecordGroup::Campaign},
    {"TURNTIMER", 3, MasterRecordGroup::Campaign},
    {"OPPONENTVISIBILITY", 1, MasterRecordGroup::Campaign},
    {"TURNORDER", kMasterFieldsVary, MasterRecordGroup::Campaign},  // the count, then the seats
    {"HOST", 4, MasterRecordGroup::Campaign},
    {"POSTHUMAN", 6, MasterRecordGroup::Campaign},
    {"GMINTEL", 1, MasterRecordGroup::Seat},
    {"PEAKSTARS", 4, MasterRecordGroup::Seat},
    {"PLAYERCOLOR", 4, MasterRecordGroup::Seat},
    {"PLAYER", 15, MasterRecordGroup::Seat},
    {"HUMANCUSTOM", 10, MasterRecordGroup::Seat},
    {"CONTROLRELEASE", 5, MasterRecordGroup::Seat},
    {"NPCHOME", 2, MasterRecordGroup::Seat},
    {"NPCPLAN", 6, MasterRecordGroup::Seat},
    {"KNOWNSTAR", 2, MasterRecordGroup::Seat},
    {"KNOWNCONNECTIONS", 2, MasterRecordGroup::Seat},
    {"CURRENTINTEL", 2, MasterRecordGroup::Seat},
    {"SHIP", 13, MasterRecordGroup::Galaxy},
    {"RACE", 11, MasterRecordGroup::Galaxy},
    {"STAR", 9, MasterRecordGroup::Galaxy},
    {"STARSHIP", 3, MasterRecordGroup::Galaxy},
    {"STARSTRUCTURE", 2, MasterRecordGroup::Galaxy},
    {"LINK", 2, MasterRecordGroup::Galaxy},
    {"PLAYERLOGMETA", 4, MasterRecordGroup::Report},
    {"ORDER", 2 + kOrderRowFields, MasterRecordGroup::Report},
    {"RESULT", 2 + kResultRowFields, MasterRecordGroup::Report},
    {"DEFENSERESULT", 2 + kResultRowFields, MasterRecordGroup::Report},
    {"RESULTFLEET", 7, MasterRecordGroup::Report},
    {"DEFENSEFLEET", 7, MasterRecordGroup::Report},
    {"RESULTREPLAY", 3, MasterRecordGroup::Report},
    {"DEFENSEREPLAY", 3, MasterRecordGroup::Report},
    {"COMBATSTATE", 1, MasterRecordGroup::Campaign},
    {"COMBATCARD", 2, MasterRecordGroup::Campaign},
    // The combat-intel section's records; its own reader checks them.
    {"NPCINTEL", kMasterFieldsVary, MasterRecordGroup::Campaign},
    {"NPCINTELEND", kMasterFieldsVary, MasterRecordGroup::Campaign},
    {"END", 0, MasterRecordGroup::Campaign},
}};

constexpr const MasterRecordFormat& masterRecordFormat(MasterRecord r) {
    return kMasterRecords[size_t(r)];
}
constexpr std::string_view masterTag(MasterRecord r) {
    return masterRecordFormat(r).tag;
}
constexpr int masterFields(MasterRecord r) {
    return masterRecordFormat(r).fields;
}

// The record of a tag; none for a tag no checkpoint holds.
std::optional<MasterRecord> masterRecordOf(std::string_view tag);

// "Master_<kind>.hxl".
std::string masterFileName(std::string_view kind);

// The checkpoint's path for a campaign folder, round and kind.
std::string saveMasterPath(const std::string& campaignRoot, int round, std::string_view kind);
