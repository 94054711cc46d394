// Rule texts of races, ship types and structure types, read from the client's rule tables.
#include "screens/rules/rule_texts.h"

#include <array>
#include <string_view>

#include "client/client_controller.h"
#include "client/purchase_draft.h"
#include "game.h"
#include "sim/ship_stats.h"
#include "text/text.h"

namespace {

// Builds display strings on demand from a const Game and two fixed prose tables, keeping nothing
// between calls, so a text follows the rule tables as they stand when it is asked for. Race
// queries that take a Game turn the row into a race id first, then pick prose by id or list the
// row's bonus columns. Ship and structure queries turn the owner id into a race id instead, since
// a race can alter stats and scouting range. Input out of range gives a fallback text, an empty
// string or, for the art frame, -1, and fixed wording passes through scr_Text or scr_TextFormat.
constexpr int kRaceRowsWithText = 21;  // races 1 to 21; the test race has no lore or art

// Label and ability text of race ids 1 to 21 (row = id - 1); an empty label means the bonus
// list stands in for it.
struct RaceAbility {
    // Empty is a signal, not a gap: scr_RaceAbilityLabel then falls through to scr_RaceBonusText.
    // Fill it in when the ability is more than plain stat bonuses, and repeat any bonus worth
    // showing, as "DEF +2 / Cloaking" does, because a label replaces the whole list.
    std::string_view label;
    // Returned with no fallback of its own, so it must be filled in even where the label is left
    // empty.
    std::string_view text;
};

// Position is the only link to a race: the first entry is id 1 and the last id 21, so entries
// can't be reordered or dropped without moving every later race to the wrong text. The numbers in
// the prose are typed by hand, while scr_RaceBonusText reads the table columns, so a change to a
// race's bonus in the rules needs the same change here. The views point at string literals and
// stay valid for the whole run.
constexpr std::array<RaceAbility, kRaceRowsWithText> kRaceAbilities = {{
    {"", "Active: +2 DEF and +1 CARD on ships."},
    {"Scouting / Assimilation / Scrap",
     "Active: every Unity ship has Scouting. Assimilation awards pending Scrap after each won "
     "combat equal to half the full HP of all units destroyed on both sides, rounded up per "
     "combat. If Unity survives, Scrap becomes spendable next Round and buys ships or "
     "structures at four times published Cost; it cannot buy Era advancement."},
    {"HP +1 / Crippling Shots",
     "Active: +1 HP on ships. Crippling Shots makes Jack-multiplied hits deal one damage at a "
     "time through ships and combat structures, wrapping while hits remain. Affected survivors "
     "skip their next volley and are protected from ordinary targeting while an enabled unit "
     "survives."},
    {"", "Active: +2 DEF and +1 MOV on ships."},
    {"Equal-Era Detection / Tachyon Grid",
     "Active: Scouting units detect cloak at equal Era. At Player Era 5, every Watchlight "
     "Coalition Star Base gains a free Tachyon Defense Grid that detects any cloaked ship "
     "attacking or transiting that star."},
    {"42nd Law / Income and Theft",
     "Active - 42nd Law of Accountability: each owned star produces 50% extra income, rounded "
     "up. At end of Round, this faction steals half the total income, rounded up, from each "
     "neighboring enemy star once; different Acquisition Combine players steal sequentially in "
     "outgoing Turn Order."},
    {"", "Active: +2 ATK and +1 HP on ships."},
    {"", "Active: +2 ATK and +1 CARD on ships."},
    {"", "Active: +2 DEF and +1 HP on ships."},
    {"DEF +2 / Cloaking",
     "Active: +2 DEF on ships. Player Era 3+ Shyven ship models use Cloaking for "
     "concealment/detection; cloaked ships cost 50% more."},
    {"", "Active: +2 DEF and +2 ATK on ships."},
    {"ATK +2 / Cloaking",
     "Active: +2 ATK on ships. Player Era 3+ Duskreavers ship models use Cloaking for "
     "concealment/detection; cloaked ships cost 50% more."},
    {"Interdimensional Movement",
     "Active: attacking Veilborn ships use Interdimensional Movement to cross enemy transit "
     "stars without interception and use its combat First Strike context. The all-undetected "
     "defender exception is implemented; wormhole access at Player Era 3 remains pending."},
    {"", "Active: +1 HP and +1 CARD on ships."},
    {"", "Active: +2 ATK and +1 MOV on ships."},
    {"Cloaking",
     "Active: Player Era 2+ Noxari ship models and Player Era 4+ Noxari structures use Cloaking "
     "for concealment/detection; cloaked ships cost 50% more."},
    {"Low Profile",
     "Active - Low Profile: ships are always concealed from opponent map Intel but gain no "
     "combat or hostile-transit benefit. At Player Era 4, all existing and future Unseen Accord "
     "structures receive Low Profile automatically and for free."},
    {"", "Active: +1 MOV and +1 CARD on ships."},
    {"",
     "Active: +1 MOV on ships and +1 Scouting Range for every already-Scouting ship and "
     "structure. The range bonus does not grant Scouting."},
    {"", "Active: +1 MOV and +1 HP on ships."},
    {"CARD +1 / Low Profile Radar",
     "Active: +1 CARD on ships and ship-only Low Profile Radar conceals Ironbound ships from "
     "opponent map Intel. It grants no combat or hostile-transit benefit; structures do not "
     "receive it."},
}};

// Same order as kRaceAbilities, one paragraph per race id. Adjacent literals join into one string,
// so only the comma after a paragraph's last piece ends it. A lost comma would merge two races'
// lore, shift each later race up by one and leave the last entry empty, and it would still compile
// because an array may have fewer initialisers than its size.
constexpr std::array<std::string_view, kRaceRowsWithText> kRaceLore = {{
    "The Bastari are broad, slow-spoken reptiles whose scaled hides harden with every year they "
    "live. Their fleets fight from behind layered armour and patient gunnery, holding a line until "
    "the enemy breaks upon it. Every ship carries an extra tactician, for a Bastari captain would "
    "rather out-think a foe than out-run one. Their clans still argue whether a wall that never "
    "falls is a victory or merely a long wait.",
    "Unity is a single mind spread through countless bodies of metal and flesh, each one seeing "
    "for all the others. Every Unity ship is a scout, and nothing its fleets witness is ever "
    "forgotten. After a won battle the wreckage of both sides is broken down into Scrap and fed "
    "back into the shipyards. Its remaining dissenters ask only one question: whether anything "
    "absorbed can still be called itself.",
    "The Arclith are crystalline beings who grow their hulls as slowly as they grow their own "
    "bodies, and both last longer than most. Their gunners aim to cripple rather than to kill, "
    "spreading each heavy blow one hit at a time across the enemy line. A ship struck by Arclith "
    "fire loses its next volley while its wounded crew fall back from the fight. Arclith "
    "philosophers hold that a silenced enemy is worth more than a destroyed one, and their "
    "warriors do not always agree.",
    "The Dorvani are long-limbed nomads from a world of shifting dunes, where staying still too "
    "long meant death. Their fleets move fast and dig in wherever they stop, shielding every hull "
    "with thick deflector plating. A Dorvani commander will give up a star rather than a ship, and "
    "take it back a turn later. Their elders value the journey above the destination, and their "
    "young value neither until a home star is threatened.",
    "The Watchlight Coalition is an alliance of observer species who settled around the brightest "
    "beacons of the old trade lanes. Their scouts are trained to see what others hide, and they "
    "detect cloaked ships of their own Era. From their fifth Era every Star Base raises a Tachyon "
    "Defense Grid that exposes any cloaked ship that attacks or passes its star. The Coalition "
    "prizes truth above comfort, and its councils argue endlessly over how much of what they see "
    "should be shared.",
    "The Acquisition Combine is a mercantile people of soft-shelled traders who measure every life "
    "in ledgers. Under the 42nd Law of Accountability each star they own yields half again its "
    "income, and every neighbouring enemy star pays them a share at the end of each Round. Their "
    "fleets fight only when the accounts demand it and never for glory. Their guilds debate which "
    "of the many Laws comes first, and no debate has yet been free of charge.",
    "The Gorvak are massive, horned warriors whose thick hides shrug off blows that would fell "
    "lesser peoples. Their ships are built to ram and to hit hard, carrying heavy guns and extra "
    "plating in equal measure. A Gorvak fleet charges straight at the enemy and trusts its hulls "
    "to last long enough. Their tribes honour the one who strikes first, and they quarrel over "
    "whether striking second counts at all.",
    "The Vaelis are slender, feathered hunters whose eyes follow a target long after others lose "
    "it. Their fleets strike fast and precisely, pairing heavy weapons with tacticians who read "
    "every turn of a battle. A Vaelis captain rarely fires without a plan for the next three "
    "volleys. Their culture reveres the perfect shot, and their poets argue whether a battle won "
    "without one was worth winning.",
    "The Stonebound League unites several mountain-dwelling peoples whose bodies are as dense as "
    "the rock they were born under. Their ships are slow to anger and slower to fall, with heavy "
    "armour and sturdy hulls built to endure. A League fleet holds a star as its people hold a "
    "pass, and seldom yields one. Their assemblies value oaths above all, and they spend long "
    "seasons arguing over which oath binds first.",
    "The Shyven are pale, shadow-dwelling beings who see in light too dim for others to notice. "
    "Their ships are shielded heavily and, from their third Era on, slip beneath cloaks that hide "
    "them from careless eyes, at a higher price for every hull. A Shyven fleet prefers to be found "
    "only when it chooses. Their sages teach that the unseen blade is the honest one, and their "
    "judges are not sure that this is true.",
    "The Praetori are a disciplined, upright people bred for war over a thousand generations. "
    "Their fleets are balanced to attack and defend equally well, armoured like fortresses and "
    "armed like raiders. Every Praetori crew drills until each manoeuvre becomes reflex. Their "
    "senate worships order and duty, and its fiercest arguments concern who should give the "
    "orders.",
    "The Duskreavers are lean, sharp-toothed raiders who came out of the dark between the stars. "
    "Their ships carry heavy guns and, from their third Era on, hide beneath cloaks that cost them "
    "half again in every hull. A Duskreaver fleet strikes from nowhere and is gone before help "
    "arrives. They value the boldest raid above any treasure it brings home, and they feud over "
    "who led the last one.",
    "The Veilborn are half-real beings who drift in and out of this dimension like mist through a "
    "doorway. Their attacking ships use Interdimensional Movement to cross enemy transit stars "
    "without being intercepted, and they carry that advantage into the first strikes of combat. A "
    "Veilborn fleet is seen where it arrives, rarely where it passed. Their mystics value the "
    "space between places, and they still argue whether this universe is a home or merely a road.",
    "The Tarrakai are stocky, many-armed engineers who build everything twice as strong as it "
    "needs to be. Their ships have tougher hulls and carry an extra tactician to direct the "
    "battle. A Tarrakai fleet wins by outlasting its foe and out-thinking it at the same time. "
    "Their workshops value craft above speed, and their fiercest disputes concern what counts as "
    "finished.",
    "The Vaskren are swift, sinuous predators who hunt in packs across the open void. Their fleets "
    "move quickly and hit hard, closing the distance before the enemy can prepare. A Vaskren "
    "commander prizes the first blow and the last pursuit. Their packs follow the strongest "
    "hunter, and every generation argues anew over who that is.",
    "The Noxari are a secretive people of shifting shapes who have never shown their true form to "
    "an outsider. From their second Era their ship models move under cloaks, and from their fourth "
    "Era even their structures vanish from sight, though every cloaked hull costs half again. A "
    "Noxari fleet is known mostly by what it leaves behind. Their culture values silence, and "
    "their rare arguments are held in whispers.",
    "The Unseen Accord is a pact of exiled peoples who learned to survive by never being noticed. "
    "Their ships keep a Low Profile that always hides them from opponent map Intel, though it "
    "grants them no edge in combat or hostile transit. From their fourth Era every Accord "
    "structure, old or new, keeps the same Low Profile at no cost. The Accord values discretion "
    "above pride, and its members argue about when, if ever, they should be seen.",
    "The Solari are radiant beings of living plasma who draw their strength from the stars they "
    "orbit. Their fleets move swiftly between suns and carry extra tacticians who read a battle "
    "like the patterns of a corona. A Solari fleet arrives quickly and fights cleverly rather than "
    "bluntly. Their temples celebrate light and motion, and their priests argue over whether a "
    "dying star should be mourned or welcomed.",
    "The Orath are tall, many-eyed wanderers whose senses stretch far beyond the reach of other "
    "peoples. Their fleets travel quickly, and every ship or structure that already scouts for "
    "them sees one star further. The Orath do not grant sight to the blind; they only sharpen the "
    "eyes they have. Their elders value knowledge above possession, and they argue about how much "
    "of what they see should be acted upon.",
    "The Wraithkin are gaunt, spectral beings whose bodies barely hold onto the material world. "
    "Their ships move quickly and hold together far longer than their frail look suggests. A "
    "Wraithkin fleet appears suddenly and refuses to fall. Their culture remembers the dead as "
    "still present, and its quarrels are often with ancestors who will not stop giving advice.",
    "The Ironbound are armoured cyborgs who replaced their bodies one limb at a time until little "
    "of "
    "the original remains. Their ships carry an extra tactician and a Low Profile Radar that hides "
    "them from opponent map Intel, though it gives them no edge in combat or hostile transit. "
    "Their structures never receive that cover, so their fleets guard their stars openly. The "
    "Ironbound value improvement above all, and they argue over how much flesh is still too much.",
}};

// The race id of a race row, 0 for a row outside the table.
int raceIdOfRow(const RuleTables& t, int raceRow) {
    // The negative test comes first because the cast to size_t would turn -1 into a huge index.
    // Both the declared count and the real column length are checked, so a table whose count is
    // set before its column is filled still answers 0.
    if (raceRow < 0 || raceRow >= t.RaceCount || size_t(raceRow) >= t.RaceIDAR.size()) return 0;
    // The id is read from the column rather than computed as row + 1, so the prose lookups follow
    // whatever id the table gives the row.
    return t.RaceIDAR[size_t(raceRow)];
}

// The race of an owner id: a seat's race for a player, else 0 (no race, no bonus).
int ownerRaceId(const obj_ClientController& c, int ownerId) {
    // Owner ids start at 1, so the column length is compared with the id itself: with four
    // entries, id 4 passes and reads index 3, while id 5 is refused. Ids of 0 and below are turned
    // away before the cast.
    if (ownerId < 1 || ownerId > c.PlayerCount || size_t(ownerId) > c.PlayerRaceIDAR.size())
        return 0;
    // This is a race id, not a race row. The scouting helpers called below take it in this form,
    // while the race functions of this file take a row.
    return c.PlayerRaceIDAR[size_t(ownerId - 1)];
}

// Builds a comma list in place. The caller must start with an empty string, since emptiness is
// what marks the first item.
void appendJoined(std::string& out, const std::string& item) {
    // Starting from "", adding "HP +1" and then "CARD +1" gives "HP +1, CARD +1", with no
    // separator at either end.
    if (!out.empty()) out += ", ";
    out += item;
}

}  // namespace

// Walks the bonus columns in a fixed order, so the list reads MOV, HP, DEF, ATK, CARD, scouting
// range, then the all-ships scouting note. It also stands in for the label of races whose entry in
// kRaceAbilities has none.
std::string scr_RaceBonusText(const Game& g, int raceRow) {
    const RuleTables& t = g.ClientController;
    // Once this passes, the row is known to be non-negative and inside RaceIDAR, which makes the
    // cast on the next line sound. It says nothing about the length of the bonus columns.
    if (raceIdOfRow(t, raceRow) == 0) return std::string(scr_Text(g, "Unknown race"));
    const size_t r = size_t(raceRow);
    // Each bonus column is checked against its own length, so one that is shorter than RaceIDAR
    // counts as a bonus of 0 instead of being read past its end.
    const auto at = [r](const std::vector<int>& column) {
        return r < column.size() ? column[r] : 0;
    };
    std::string out;
    // The condition both declares the value and tests it, so a bonus of 0 adds nothing. A row with
    // DEF 2 and CARD 1 and zeros elsewhere comes out as "DEF +2, CARD +1".
    if (const int v = at(t.RaceMovementBonusAR))
        appendJoined(out, scr_TextFormat(g, "MOV +{0}", v));
    if (const int v = at(t.RaceHPBonusAR)) appendJoined(out, scr_TextFormat(g, "HP +{0}", v));
    if (const int v = at(t.RaceDefenseBonusAR)) appendJoined(out, scr_TextFormat(g, "DEF +{0}", v));
    if (const int v = at(t.RaceAttackBonusAR)) appendJoined(out, scr_TextFormat(g, "ATK +{0}", v));
    if (const int v = at(t.RaceCARDBonusAR)) appendJoined(out, scr_TextFormat(g, "CARD +{0}", v));
    if (const int v = at(t.RaceScoutingRangeBonusAR))
        appendJoined(out, scr_TextFormat(g, "Scouting range +{0}", v));
    // This column holds a flag, not an amount, so it bypasses the helper above and needs its own
    // length check before the read.
    if (r < t.RaceAllShipsScoutAR.size() && t.RaceAllShipsScoutAR[r])
        appendJoined(out, std::string(scr_Text(g, "All ships have Scouting (active)")));
    // Reached with an empty string only when every column was zero, absent or unset, so the caller
    // gets a readable text rather than a blank.
    if (out.empty()) out = scr_Text(g, "No implemented racial ability");
    return out;
}

// Tries the sources in order: unknown row, written label, test race, bonus list. The order
// matters, because the bonus list is the catch-all for ids that none of the earlier tests claimed.
std::string scr_RaceAbilityLabel(const Game& g, int raceRow) {
    const int id = raceIdOfRow(g.ClientController, raceRow);
    if (id == 0) return std::string(scr_Text(g, "Unknown race"));
    // The range test must stay ahead of the array read, as short-circuiting is what keeps id - 1
    // within the 21 entries. Id 10 reads entry 9 and returns its label, while id 1 has an empty
    // label and goes on to the bonus list.
    if (id >= 1 && id <= kRaceRowsWithText && !kRaceAbilities[size_t(id - 1)].label.empty())
        return std::string(scr_Text(g, kRaceAbilities[size_t(id - 1)].label));
    // Stops the test race before the bonus list, so any bonuses set in its table row are not shown
    // as its label.
    if (id == kTestRaceID) return std::string(scr_Text(g, "No implemented racial ability"));
    return scr_RaceBonusText(g, raceRow);
}

std::string scr_RaceAbilityText(const Game& g, int raceRow) {
    const int id = raceIdOfRow(g.ClientController, raceRow);
    // One test covers two cases: id 0 for a row outside the table, and ids past 21. The test race
    // has no prose entry, so it gets "Unknown race" here although scr_RaceAbilityLabel gives it a
    // different answer.
    if (id < 1 || id > kRaceRowsWithText) return std::string(scr_Text(g, "Unknown race"));
    return std::string(scr_Text(g, kRaceAbilities[size_t(id - 1)].text));
}

std::string scr_RaceLobbyDescription(const Game& g, int raceRow) {
    const int id = raceIdOfRow(g.ClientController, raceRow);
    // The same guard as in scr_RaceAbilityText, needed because kRaceLore also has exactly 21
    // entries.
    if (id < 1 || id > kRaceRowsWithText) return std::string(scr_Text(g, "Unknown race"));
    return std::string(scr_Text(g, kRaceLore[size_t(id - 1)]));
}

// Works from the row alone, without the rule tables, so it relies on the fixed order in which row
// r holds race id r + 1. Any reordering of the race table or of the art strips has to be matched
// here.
int scr_RaceArtFrame(int raceRow) {
    // The strips put Wraithkin and Ironbound before Orath.
    switch (raceRow) {
        // Row 18 is race id 19, the Orath, whose art is the last frame.
        case 18:
            return 20;
        // Row 19 is the Wraithkin and row 20 the Ironbound; each sits one frame earlier than its
        // row because the Orath moved behind them.
        case 19:
            return 18;
        case 20:
            return 19;
        default:
            // Rows 0 to 17 use their own number as the frame. Negative rows and rows from 21 up,
            // the test race among them, give -1, which callers must check before using it as a
            // frame.
            return raceRow >= 0 && raceRow < 18 ? raceRow : -1;
    }
}

std::string scr_ShipStatText(const Game& g, int shipRow, int ownerId) {
    const obj_ClientController& c = g.ClientController;
    // Only the row is refused. An owner id that is no player still gets a full line, with race 0
    // standing for no race.
    if (shipRow < 0 || shipRow >= c.ShipTypeCount) return std::string();
    const int race = ownerRaceId(c, ownerId);
    // Stats are asked for by owner id, not by the race id found above, so the lookup can tell
    // which player's ship is meant. The race id serves only the scouting calls.
    const auto stat = [&](int s) { return scr_ClientShipStat(g, ownerId, shipRow, s); };
    std::string out = scr_TextFormat(
        g, "MOV {0}   HP {1}   ATK {2}   DEF {3}   CARD {4}", stat(ShipStatID::MOV),
        stat(ShipStatID::HP), stat(ShipStatID::ATK), stat(ShipStatID::DEF), stat(ShipStatID::CARD));
    // Ships pass a base range of 1, where structures pass a value from their own column. The race
    // and the scouting flag go in with it, so the helper settles the final range.
    const int range = scr_RaceScoutingRange(c, race, 1, scr_ShipHasScouting(c, race, shipRow));
    // A range of 0 leaves the scouting part out altogether, so the line then ends after CARD.
    if (range > 0) out += "   " + scr_TextFormat(g, "Scouting (Intel {0})", range);
    return out;
}

std::string scr_StructureStatText(const Game& g, int structureRow, int ownerId) {
    const obj_ClientController& c = g.ClientController;
    // The name column stands for all structure columns: the others are indexed below with no check
    // of their own, so they must be at least as long as StructureNameAR.
    if (structureRow < 0 || structureRow >= c.StructureTypeCount ||
        size_t(structureRow) >= c.StructureNameAR.size())
        return std::string();
    const size_t s = size_t(structureRow);
    const int race = ownerRaceId(c, ownerId);
    const bool scouts = c.StructureScoutingAR[s];
    const int hpEra = c.StructureHPEraAR[s];
    const int incomeEra = c.StructureIncomeEraAR[s];
    // The structure's own scouting flag is passed along with the race, so a racial range bonus can
    // depend on whether the structure already scouts.
    const int intel = scr_RaceScoutingRange(c, race, c.StructureIntelRangeAR[s], scouts);
    // The base columns hold the value before any Era is counted, so Era 1 already includes one
    // increase. With base HP 2 and 1 per Era, this line shows HP 3 and the next one "HP +1". DEF
    // and CARD have no per-Era column and are shown as stored.
    std::string out =
        scr_TextFormat(g, "Era 1: HP {0}   DEF {1}   CARD {2}   Income {3}   Intel {4}",
                       c.StructureHPBaseAR[s] + hpEra, c.StructureDefenseAR[s],
                       c.StructureCARDAR[s], c.StructureIncomeBaseAR[s] + incomeEra, intel);
    if (scouts) out += "   " + std::string(scr_Text(g, "Scouting"));
    // "#" is the line break inside the returned text, so the part after it starts the second line,
    // which is written in either case below.
    out += "#";
    // Both increases must be zero for the plain sentence. If just one is set, the other branch
    // names that one alone, for instance "Each Era increase adds: Income +1".
    if (hpEra == 0 && incomeEra == 0) {
        out += scr_Text(g, "Era increases add no structure stats.");
    } else {
        // Collected in a string of its own because appendJoined judges the first item by
        // emptiness, and the output already holds the stats line.
        std::string adds;
        if (hpEra != 0) appendJoined(adds, scr_TextFormat(g, "HP +{0}", hpEra));
        if (incomeEra != 0) appendJoined(adds, scr_TextFormat(g, "Income +{0}", incomeEra));
        out += scr_Text(g, "Each Era increase adds: ");
        out += adds;
    }
    // A structure type id counted from 1, not a row: 3 means the name at index 2.
    const int from = c.StructureUpgradeFromAR[s];
    // A value outside the table, such as 0, means there is no structure to name, and the text ends
    // after its second line. The same test keeps the name lookup below within its column.
    if (from >= 1 && from <= c.StructureTypeCount && size_t(from) <= c.StructureNameAR.size()) {
        out += "#";
        out += scr_TextFormat(g, "Upgraded from {0}; purchasing this replaces the existing {0}.",
                              c.StructureNameAR[size_t(from - 1)]);
    }
    return out;
}
