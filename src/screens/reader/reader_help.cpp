/*
 * Writes the reader's text pages: the inventory of one star, two pages of fixed rules, and two
 * references built from the client's ship, structure and race tables. Each page sets the title and
 * then appends rows through scr_ReaderAdd, clearing nothing itself. Fixed wording passes through
 * scr_Text, while names, codes and counts come from the client's copy of the game. Within a row,
 * "#" separates the name line from the details, which the row layout turns into a line break.
 */
#include "screens/reader/reader_help.h"

#include <algorithm>
#include <string>

#include "client/purchase_draft.h"
#include "game.h"
#include "screens/reader/reader_content.h"
#include "screens/rules/rule_texts.h"
#include "sim/world_state.h"
#include "text/text.h"

namespace {

// readerRowLayout tests for this same number to add space above such rows in kind 10, so the two
// must agree.
constexpr int kRolePrompt = 4;
constexpr int kRoleHeading = 3;

// Each entry is one row, and its English wording is also the key handed to scr_Text, so an edit
// here changes the key as well. Adjacent literals join into one string and only a comma ends an
// entry: dropping one would merge two paragraphs without an error. A "#" in the text would break
// the line.
const char* const kStatsAndRules[] = {
    "HP (hit points): the number of hits a ship can take before it is destroyed.",
    "MOV (movement): the most star connections a ship can travel in one turn. Ships with "
    "different MOV values can split a mixed fleet.",
    "ATK (attack): when attacking, a numbered card at or below ATK is a hit. The Ace counts as "
    "1; face cards follow rules of their own.",
    "DEF (defense): when defending, a numbered card at or below DEF is a hit.",
    "CARD: the number of shots a ship fires per combat round. A Jack redraws within the same "
    "shot; only the non-Jack card that resolves it uses up the shot.",
    "Cost is the published planning price. Structures can add income, combat HP, DEF or CARD, "
    "or an intel range counted in connections. A structure with zero HP does not fight.",
    "Orders resolve by phase: Combat, then Movement, then Purchase. Within a phase they resolve "
    "in submitted order, and an order can complete partially.",
    "Combat groups: separate submissions do not combine just because they share a target; merge "
    "them in the current orders report. A route that meets combat early joins the arrivals at "
    "that intermediate star, while the other members keep their targets. Early encounters "
    "resolve before planned-target battles, after the departures have been validated in "
    "submitted order.",
    "Quorvanes (over-ordering): the same starting ships may be ordered to move several times, "
    "and purchases may exceed your budget. Earlier orders consume first; later ones use what "
    "remains and may partly complete or fail. Nothing is duplicated and nothing is guaranteed.",
    "Movement uses your owned stars and never causes combat; claiming a neutral star needs a "
    "Combat order. Ordinary combat ships cross owned stars and stop at the first star that is "
    "not owned. Veilborn combat orders may cross enemy transit stars by Interdimensional "
    "Movement.",
    "Intel: a ship with exactly 1 base CARD (before racial modifiers) has the Scouting tag, and "
    "a racial change to its final CARD does not change the tag. Some racial traits give "
    "Scouting to all ships. Scouts and scouting structures supply current intel when intel "
    "refreshes.",
    "A Scouting Range modifier affects every scouting ship and structure of that race. It does "
    "not grant Scouting.",
    "Known map information (remembered stars and routes) is not the same as current intel "
    "(current fleets). Enemy hidden structures are left out of ordinary intel.",
    "Purchases arrive after movement, and new ships cannot move on the turn they arrive. A paid "
    "Era increase takes effect after your purchase sequence; the next Era's ships become "
    "available next turn.",
};

// The example's figures follow from the rules stated above it: four Kings at 2, four Queens and
// four Aces give 8 + 4 + 4 = 16. Four Jacks raise one King from 2 to 32, which adds 30 and makes
// 46. A change to one paragraph has to be carried into the others.
const char* const kCombatDeck[] = {
    "The deck: 52 cards, four of each rank from Ace (1) to King. A force begins its volley with "
    "a freshly shuffled deck shared by its ship types; once all 52 cards are drawn it "
    "reshuffles and continues.",
    "Numbered cards hit when their rank is at or below ATK (attacking) or DEF (defending). A "
    "miss gives zero hits.",
    "King: a critical hit worth 2 hits. Queen: an automatic hit worth 1, whatever the ATK or "
    "DEF.",
    "Jack: doubles the result of the next non-Jack card. Consecutive Jacks multiply (x2, x4, "
    "x8, x16), so four Jacks and a King give 32 hits. A miss after Jacks still gives zero.",
    "A Jack does not use up a shot: Jack-Ace is one flip worth 2 hits, and Jack-Jack-Ace is one "
    "flip worth 4.",
    "Example: 48 SC1 without modifiers attacking at ATK 1 fire 48 shots over all 48 non-Jack "
    "cards. Kings give 8 hits, Queens 4 and Aces 4, a minimum of 16; all four Jacks on one King "
    "add 30, for 46 possible.",
    "Only the 48 non-Jack cards resolve shots, and more than 48 shots continue into a "
    "reshuffled deck. Every new volley starts freshly shuffled, so shorter volleys depend on "
    "the cards drawn.",
};

// The array is taken by reference so that its length is deduced; paragraphs can be added or
// removed without keeping a count.
template <size_t N>
void addParagraphs(Game& g, const char* const (&keys)[N]) {
    for (const char* key : keys) scr_ReaderAdd(g, std::string(scr_Text(g, key)));
}

// Changes the row added last, so it has to follow that row's scr_ReaderAdd directly, before
// another is added. The role list must not be empty, as back() on an empty vector is undefined.
void setLastRole(Game& g, int role) {
    g.UIController.ReaderTextRoleAR.back() = role;
}

// The columns are separate lists that may differ in length, so the shortest one sets the limit and
// every index below the result is valid in all four. A count of 12 with one list of 10 gives at
// most 10, and a negative count gives 0.
int shipRows(const obj_ClientController& c) {
    return std::clamp<int>(
        std::min({c.ShipTypeCount, int(c.ShipCodeAR.size()), int(c.ShipNameAR.size()),
                  int(c.ShipEraAR.size()), int(c.ShipModelAR.size())}),
        0, kShipTypeCount);
}
// The same rule for structures, with the cost list in place of era and model. A caller that reads
// a further column has to add it here or check it itself.
int structureRows(const obj_ClientController& c) {
    return std::clamp<int>(std::min({c.StructureTypeCount, int(c.StructureCodeAR.size()),
                                     int(c.StructureNameAR.size()), int(c.StructureCostAR.size())}),
                           0, kStructureTypeCount);
}

}  // namespace

void readerStarInventory(Game& g) {
    obj_UIController& ui = g.UIController;
    const obj_ClientController& c = g.ClientController;
    ui.ReaderTitle = scr_Text(g, "Star inventory");
    // ReaderStar counts from 1, so an unset 0 becomes -1 and is refused by the range check below.
    const int star = ui.ReaderStar - 1;
    const bool inMirror = star >= 0 && star < c.StarCount && size_t(star) < c.StarKnownAR.size();
    // The range test comes first, as the known flag may only be read for an index inside the list.
    // An unknown star keeps the plain title, so its location is not shown.
    if (!inMirror || !c.StarKnownAR[size_t(star)]) {
        scr_ReaderAdd(g, std::string(scr_Text(g,
                                              "This star is not available in your current "
                                              "view.")));
        return;
    }
    ui.ReaderTitle +=
        std::string(scr_Text(g, " - Star ")) + scr_FormatStarLocation(double(star + 1));
    // A known star without current intel gets its own message and ends here. Going on would list
    // nothing and make unknown contents look like an empty star.
    if (size_t(star) >= c.StarIntelAR.size() || !c.StarIntelAR[size_t(star)]) {
        scr_ReaderAdd(
            g, std::string(scr_Text(g, "No current intel. Inventory is unknown, not empty.")));
        return;
    }
    scr_ReaderAdd(g, std::string(scr_Text(
                         g, "Visible inventory. Enemy hidden structures are not included.")));
    // Taken after the introductory row, so the comparison at the end notices only ships and
    // structures.
    const int before = ui.ReaderCount;
    const size_t s = size_t(star);
    // The ships and the star can have different owners. Ship stats are worked out for the units'
    // owner and structure stats for the star's, with 0 where the list is too short.
    const int unitOwner = s < c.StarUnitOwnerAR.size() ? c.StarUnitOwnerAR[s] : 0;
    const int owner = s < c.StarOwnerAR.size() ? c.StarOwnerAR[s] : 0;
    // The grid's rows and columns are both checked against the loops, because the grid may be
    // smaller than the star count or the type lists.
    if (star < c.StarShipCountAR.rows())
        for (int t = 0; t < std::min(shipRows(c), c.StarShipCountAR.cols()); ++t) {
            const int count = c.StarShipCountAR(star, t);
            if (count <= 0) continue;
            // Gives, for example, "3 x Name (CODE)" on the first line and the stats on the next.
            scr_ReaderAdd(g, std::to_string(count) + " x " + c.ShipNameAR[size_t(t)] + " (" +
                                 c.ShipCodeAR[size_t(t)] + ")#" +
                                 scr_ShipStatText(g, t, unitOwner));
        }
    if (star < c.StarStructureAR.rows())
        for (int t = 0; t < std::min(structureRows(c), c.StarStructureAR.cols()); ++t) {
            if (!c.StarStructureAR(star, t)) continue;
            scr_ReaderAdd(g, c.StructureNameAR[size_t(t)] + " (" + c.StructureCodeAR[size_t(t)] +
                                 ")#" + scr_StructureStatText(g, t, owner));
        }
    // An unchanged count means that both loops skipped everything, so the page says so instead of
    // ending after its introduction.
    if (ui.ReaderCount == before)
        scr_ReaderAdd(g, std::string(scr_Text(g,
                                              "No ships or structures are currently visible "
                                              "at this star.")));
}

void readerHelpStatsAndRules(Game& g) {
    g.UIController.ReaderTitle = scr_Text(g, "Help - stats and basic rules");
    addParagraphs(g, kStatsAndRules);
}

void readerHelpCombatDeck(Game& g) {
    g.UIController.ReaderTitle = scr_Text(g, "Help - the combat deck");
    addParagraphs(g, kCombatDeck);
}

void readerHelpFullReference(Game& g) {
    const obj_ClientController& c = g.ClientController;
    g.UIController.ReaderTitle = scr_Text(g, "Help - ship and structure reference");
    // The reference shows stats as they apply to the local player, not the unmodified table
    // values.
    const int player = c.LocalPlayerID;
    for (int t = 0; t < shipRows(c); ++t) {
        const size_t i = size_t(t);
        const int cost = scr_ClientCustomPublishedCost(g, t);
        // A cost of 0 or less is shown as unknown, not as free.
        const std::string costText =
            cost > 0 ? scr_TextFormat(g, "Era {0}, Cost {1}", c.ShipEraAR[i], cost)
                     : scr_TextFormat(g, "Era {0}, Cost unknown", c.ShipEraAR[i]);
        // A ship of the "CS" model has no stats to show until a design exists for its era, so the
        // detail line asks for one. This applies only while custom designs are enabled; the name
        // and cost are shown either way.
        const bool designMissing = c.ShipModelAR[i] == "CS" && c.HumanCustomEnabled &&
                                   !scr_ClientCustomDesignAvailable(g, c.ShipEraAR[i]);
        const std::string detail = designMissing ? std::string(scr_Text(g, "Design required"))
                                                 : scr_ShipStatText(g, t, player);
        scr_ReaderAdd(g,
                      c.ShipNameAR[i] + " (" + c.ShipCodeAR[i] + ") - " + costText + "#" + detail);
    }
    scr_ReaderAdd(g, std::string(scr_Text(g,
                                          "Structure stats use Era 1 values; additions apply "
                                          "once per later Era.")));
    // Structure costs come straight from the client's list, which structureRows has included in
    // its limit, and have no unknown case.
    for (int t = 0; t < structureRows(c); ++t) {
        const size_t i = size_t(t);
        scr_ReaderAdd(g, c.StructureNameAR[i] + " (" + c.StructureCodeAR[i] + ") - " +
                             scr_TextFormat(g, "Cost {0}", c.StructureCostAR[i]) + "#" +
                             scr_StructureStatText(g, t, player));
    }
}

void readerHelpRaces(Game& g) {
    const obj_ClientController& c = g.ClientController;
    g.UIController.ReaderTitle = scr_Text(g, "Help - races");
    scr_ReaderAdd(g, std::string(scr_Text(g,
                                          "Active means the rule currently affects "
                                          "authoritative gameplay. Defined means the complete "
                                          "design is confirmed but its gameplay "
                                          "implementation is still pending.")));
    // The shortest list limits the loop here too. No lower limit is needed, since a negative count
    // simply runs it zero times.
    const int rows = std::min({c.RaceCount, int(c.RaceNameAR.size()), int(c.RaceCodeAR.size()),
                               int(c.RaceSelectableAR.size())});
    for (int r = 0; r < rows; ++r) {
        // Races that cannot be selected are skipped, but r stays the index into the race tables
        // and is what the text functions receive.
        if (!c.RaceSelectableAR[size_t(r)]) continue;
        scr_ReaderAdd(g, c.RaceNameAR[size_t(r)] + " (" + c.RaceCodeAR[size_t(r)] + ")");
        // Each race adds four rows: name, description, ability label and ability text. The role
        // calls stand between the adds because they reach only the latest row; moved down, this
        // one would restyle the description. Three selectable races make 1 + 3 * 4 = 13 rows with
        // the introduction.
        setLastRole(g, kRolePrompt);
        scr_ReaderAdd(g, scr_RaceLobbyDescription(g, r));
        scr_ReaderAdd(g, scr_RaceAbilityLabel(g, r));
        setLastRole(g, kRoleHeading);
        scr_ReaderAdd(g, scr_RaceAbilityText(g, r));
    }
}
