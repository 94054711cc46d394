// The host's writers of the turn replay section ("~GV1;" ... "Z;"): a moved fleet's route as one
// viewer may see it, a purchase, the visibility rule for other players' fleets, and the cap
// that keeps a result row's whole replay text readable by every client.
#pragma once
#include <cstddef>
#include <span>
#include <string>

struct Game;

// Readers refuse a snapshot in which a row's replay text is longer than this.
inline constexpr size_t kReplayTextLimit = 131072;

// The route records (a T record, then F records with their N records) of one moved order as
// the viewer sees it, without "GV1;" and "Z;". `route` is the travelled route: a node count,
// then the star ids from the source to where the fleet stopped. Empty for an unknown ship
// type, a quantity of 0 or less, or an empty route. The owner sees every node; another viewer
// the nodes it can see now and always the last one; of a cloaked fleet only the last one,
// unless the viewer sees everything.
std::string scr_TurnReplayRoute(const Game& g, int ownerId, int shipTypeId, int quantity,
                                std::span<const int> route, int viewerId);

// A whole section for one purchase: "~GV1;", T, one P record, "Z;". Star id 0 (an era) and
// a star outside the galaxy are written at position 0, 0.
std::string scr_TurnReplayPurchase(const Game& g, int ownerId, int starId, int purchaseCode,
                                   int quantity);

// The section of a structure whose construction the rules report: one P record of the
// structure's code (2001 + row), one unit, ending in the built flag (1 completed, 0 still
// under construction). Empty for a row outside the structure table. No rule reports one yet:
// structures stand complete as soon as they are bought.
std::string scr_TurnReplayConstruction(const Game& g, int ownerId, int starId, int structureRow,
                                       bool completed);

// Whether the viewer may see a fleet at star index `star` right now: GM intel, the star or
// its units held, or a scouting ship or structure of the viewer close enough by route hops.
bool scr_TurnReplayCanSee(const Game& g, int viewerId, int star);

// "~GV1;" + records + "Z;".
std::string turnReplaySection(const std::string& records);

// A row's replay text cut down to `limit` characters when longer: the combat replay section
// goes first (the volley summary stays), then the turn replay section is trimmed to whole
// records (a fleet with all its nodes) and closed with "Z;".
std::string replayTextCap(const std::string& text, size_t limit = kReplayTextLimit);
// The same for a text no longer needed: one within the limit is moved, not copied.
std::string replayTextCap(std::string&& text, size_t limit = kReplayTextLimit);
