/*
 * Plays back a recorded battle from its text. Opening validates and loads it: records become
 * parallel entity arrays and a flat event list, entities are grouped and scattered, and the layout
 * turns their relative places into GUI units. Each step call then advances the one replay object
 * held in Game, first through the intro and then through the events. First-strike shots fly
 * singly, while other shots are gathered into volleys in which both sides fire at once. Hits only
 * mark an entity for destruction; a later E record carries it out. Steps do nothing until a load
 * has succeeded.
 */
#include "screens/replay/combat_replay.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "game.h"
#include "replay/combat_replay_format.h"
#include "ui/faction_paint.h"

namespace {

constexpr int64_t kSeedModulus = 2147483647;
// Share of the GUI width that a distance of 1 spans from the centre line. Distances stay below
// 0.98, so at a width of 1000 no unit's centre lies more than 450.8 from the middle.
constexpr double kDistanceUnit = 0.46;
constexpr double kPlayVolume = 1;
// 2205 samples at 22050 a second last a tenth of a second.
constexpr int kSoundSamples = 2205, kSoundRate = 22050;
// Less than the sound's 100 ms, so two neighbours may overlap for up to 30 ms; calls that follow
// closer than this are dropped.
constexpr int64_t kSoundGapMs = 70;

// Up to ten "|"-separated fields of one record, the letter first; missing ones are empty.
struct Fields {
    // Views into the record, not copies, so the replay text must stay unchanged while they are in
    // use.
    std::array<std::string_view, 10> f{};
    size_t count = 0;
    // Builds the number digit by digit ("42" gives 4, then 42). A missing or empty field reads as
    // 0, and the field must hold digits only, as no sign is handled.
    int64_t num(size_t i) const {
        if (i >= count || f[i].empty()) return 0;
        int64_t v = 0;
        for (char c : f[i]) v = v * 10 + (c - '0');
        return v;
    }
    bool has(size_t i) const { return i < count && !f[i].empty(); }
};

// Cuts at each bar and keeps empty fields in their place: "S|0||3" gives four fields with the
// third empty. Anything after the tenth field is dropped.
Fields splitFields(std::string_view rec) {
    Fields r;
    size_t pos = 0;
    while (r.count < r.f.size()) {
        const size_t bar = rec.find('|', pos);
        r.f[r.count++] = rec.substr(pos, bar == std::string_view::npos ? bar : bar - pos);
        if (bar == std::string_view::npos) break;
        pos = bar + 1;
    }
    return r;
}

// The seed must lie in 0 to the modulus less one. The product then stays below 2^47, so int64
// cannot overflow; a seed of 1 gives 48272.
int64_t nextSeed(int64_t seed) {
    return (seed * 48271 + 1) % kSeedModulus;
}

// Clamps while still 64 bits wide, so a huge number ends at hi instead of wrapping when it is
// narrowed.
int clampInt(int64_t v, int lo, int hi) {
    return int(std::clamp<int64_t>(v, lo, hi));
}

double guiW(const Game& g) {
    return g.UIController.GUIWidth;
}
double guiH(const Game& g) {
    return g.UIController.GUIHeight;
}

// Each event owns seven consecutive numbers, so number 2 of event 3 sits at index 23. An event
// outside the list reads as 0, but k itself must be 0 to 6.
int64_t eventData(const obj_CombatReplay& r, int event, int k) {
    if (event < 0 || event >= r.ReplayEventCount) return 0;
    return r.ReplayEventDataAR[size_t(event) * 7 + size_t(k)];
}
// Returns 0 past either end of the list, which matches no record letter and so ends the loops that
// scan for one.
char eventKind(const obj_CombatReplay& r, int event) {
    if (event < 0 || event >= r.ReplayEventCount) return 0;
    return r.ReplayEventKindAR[size_t(event)];
}

int findEntity(const obj_CombatReplay& r, int shipTypes, int structureTypes, int64_t side,
               int64_t kind, int64_t type, int64_t ordinal) {
    if (side != 0 && side != 1) return -1;
    if (kind != 0 && kind != 1) return -1;
    if (type < 0 || ordinal < 0) return -1;
    if (kind == 0 && type >= shipTypes) return -1;
    if (kind == 1 && type >= structureTypes) return -1;
    // Ship types fill the first slots and structure types follow: with 30 ship types, structure
    // type 2 uses slot 32.
    const size_t slot = size_t(type + kind * shipTypes);
    const std::vector<int>& count = r.ReplayLookupCountAR[side];
    if (slot >= count.size() || ordinal >= count[slot]) return -1;
    return r.ReplayLookupStartAR[side][slot] + int(ordinal);
}

// The entity the event's numbers 0 to 3 name.
int eventEntity(const Game& g, int event) {
    const obj_CombatReplay& r = g.CombatReplay;
    return scr_CombatReplayFindEntity(g, int(eventData(r, event, 0)), int(eventData(r, event, 1)),
                                      int(eventData(r, event, 2)), int(eventData(r, event, 3)));
}

// Puts playback at the first event with the intro still to run. It needs the entity and side
// counts, so it comes after grouping. Alive and visible flags are left alone; the load sets those
// by rebuilding the entities.
void resetPlayback(obj_CombatReplay& r) {
    r.ReplayEventIndex = 0;
    r.ReplayRound = 0;
    r.ReplayFirstStrike = false;
    r.ReplayPaused = false;
    r.ReplayFinished = false;
    r.ReplayTimer = 20;
    r.ReplayShotActive = false;
    r.ReplayShotProgress = 0;
    r.ReplayShotSource = r.ReplayShotTarget = r.ReplayShotPreviousTarget = -1;
    r.ReplaySpeed = 1;
    r.ReplayIntro = 0;
    r.ReplayShotCritical = r.ReplayShotCrippling = false;
    r.ReplayVolleyActive = false;
    r.ReplayVolleyCount = 0;
    r.ReplayVolleyDrawCount = 0;
    r.ReplayVolleyDrawLaneAR.clear();
    r.ReplayActiveEffectEntityAR.clear();
    r.ReplayActiveEffectCount = 0;
    r.ReplayArcCount = 0;
    r.ReplayArcSourceAR.clear();
    r.ReplayArcTargetAR.clear();
    r.ReplayArcStartXAR.clear();
    r.ReplayArcStartYAR.clear();
    r.ReplayArcEndXAR.clear();
    r.ReplayArcEndYAR.clear();
    r.ReplayArcLifeAR.clear();
    r.ReplayArcSeedAR.clear();
    r.ReplayDenseMode = r.ReplayEntityCount >= 64;
    // Without dense mode 10 defenders give 150, and 30 or more give the full 270. The last
    // defender's pop-in always falls at least 60 before the end.
    r.ReplayIntroDuration = r.ReplayDenseMode ? 54 : 90 + std::min(180, 6 * r.ReplaySideCountAR[1]);
}

// Appends to the parallel arrays that share one entity index. Group, side index, distance and
// vertical place are sized later by groupAndPlace, position and scale by the layout, so a new
// per-entity array must be filled in one of these places and emptied in clearEntities.
void addEntity(obj_CombatReplay& r, int side, int kind, int type, bool visible, int era) {
    r.ReplayEntitySideAR.push_back(side);
    r.ReplayEntityKindAR.push_back(kind);
    r.ReplayEntityTypeAR.push_back(type);
    r.ReplayEntityAliveAR.push_back(1);
    r.ReplayEntityVisibleAR.push_back(visible ? 1 : 0);
    r.ReplayEntityVisualEraAR.push_back(era);
    r.ReplayEntityFlashAR.push_back(0);
    r.ReplayEntityExplosionAR.push_back(0);
    r.ReplayEntityRevealAR.push_back(0);
    r.ReplayEntityPendingDestroyAR.push_back(0);
    r.ReplayEntityEffectActiveAR.push_back(0);
    ++r.ReplayEntityCount;
}

// Empties the events as well, since the parser only appends. The loops are separate because one
// braced list can hold pointers to a single vector type only.
void clearEntities(obj_CombatReplay& r) {
    r.ReplayEntityCount = 0;
    for (auto* v : {&r.ReplayEntitySideAR, &r.ReplayEntityKindAR, &r.ReplayEntityTypeAR,
                    &r.ReplayEntityVisualEraAR, &r.ReplayEntityGroupAR, &r.ReplayEntitySideIndexAR})
        v->clear();
    for (auto* v : {&r.ReplayEntityAliveAR, &r.ReplayEntityVisibleAR,
                    &r.ReplayEntityPendingDestroyAR, &r.ReplayEntityEffectActiveAR})
        v->clear();
    for (auto* v : {&r.ReplayEntityFlashAR, &r.ReplayEntityExplosionAR, &r.ReplayEntityRevealAR,
                    &r.ReplayEntityDistanceAR, &r.ReplayEntityVerticalAR, &r.ReplayEntityXAR,
                    &r.ReplayEntityYAR, &r.ReplayEntityScaleAR})
        v->clear();
    r.ReplayEventCount = 0;
    r.ReplayEventKindAR.clear();
    r.ReplayEventDataAR.clear();
}

// Reads the semicolon-separated records in order, appending entities and events. The lookup arrays
// must already have their full size, and types must be in range, because they are used here as
// indexes directly. Records with an unknown letter are skipped.
void parseSection(Game& g, std::string_view section) {
    obj_CombatReplay& r = g.CombatReplay;
    const int shipTypes = g.ClientController.ShipTypeCount;
    size_t pos = 0;
    while (pos < section.size()) {
        const size_t end = section.find(';', pos);
        const std::string_view rec =
            section.substr(pos, end == std::string_view::npos ? end : end - pos);
        pos = end == std::string_view::npos ? section.size() : end + 1;
        if (rec.empty() || rec == "HX2") continue;
        const Fields f = splitFields(rec);
        const char letter = rec[0];
        switch (letter) {
            case 'M':
                r.ReplayTurnPosition = int(f.num(1));
                // Fields 2 and 3 are the two eras; then come three colours per side, 4 to 6 for
                // side 0 and 7 to 9 for side 1. With the letter and the turn that uses all ten
                // fields.
                for (int s = 0; s < 2; ++s) {
                    r.ReplayEraAR[s] = clampInt(f.num(2 + size_t(s)), 1, 5);
                    r.ReplayMainAR[s] =
                        scr_PaletteColor(clampInt(f.num(4 + 3 * size_t(s)), 0, 225));
                    r.ReplayTrimAR[s] = scr_PaletteColor(clampInt(f.num(5 + 3 * size_t(s)), 0, 8));
                    r.ReplayHighlightAR[s] =
                        scr_PaletteColor(clampInt(f.num(6 + 3 * size_t(s)), 0, 8));
                }
                break;
            case 'A':
            case 'D': {
                const int side = letter == 'A' ? 0 : 1;
                const int type = int(f.num(1));
                const int count = int(std::max<int64_t>(0, f.num(2)));
                const bool revealed = f.num(3) != 0;
                const int era = f.has(4) ? clampInt(f.num(4), 1, 5) : 1;
                // A record's entities are stored side by side, so the start plus an ordinal is
                // enough to find one: start 12 and ordinal 3 give entity 15.
                r.ReplayLookupStartAR[side][size_t(type)] = r.ReplayEntityCount;
                r.ReplayLookupCountAR[side][size_t(type)] = count;
                for (int k = 0; k < count; ++k) addEntity(r, side, 0, type, revealed, era);
                break;
            }
            case 'B':
            case 'I': {
                const int type = int(f.num(1));
                if (letter == 'B') {
                    r.ReplayLookupStartAR[1][size_t(shipTypes + type)] = r.ReplayEntityCount;
                    r.ReplayLookupCountAR[1][size_t(shipTypes + type)] = 1;
                }
                addEntity(r, 1, letter == 'B' ? 1 : 3, type, f.num(2) != 0, r.ReplayEraAR[1]);
                break;
            }
            case 'R':
            case 'S':
            case 'H':
            case 'N':
            case 'E':
            case 'X':
            case 'Z': {
                r.ReplayEventKindAR.push_back(letter);
                const size_t n = letter == 'S'   ? 7
                                 : letter == 'H' ? 5
                                 : letter == 'N' ? 4
                                 : letter == 'X' ? 1
                                 : letter == 'Z' ? 0
                                                 : 2;
                // Every event takes seven slots whatever its letter, with unused ones set to 0,
                // which keeps eventData's index a plain multiplication.
                for (size_t k = 0; k < 7; ++k)
                    r.ReplayEventDataAR.push_back(k < n ? f.num(k + 1) : 0);
                ++r.ReplayEventCount;
                break;
            }
            default:
                break;
        }
    }
}

// Numbers each side's entities and groups, then gives each entity a random place relative to the
// centre line. These places do not depend on the window, so a resize only needs a new layout.
void groupAndPlace(Game& g) {
    obj_CombatReplay& r = g.CombatReplay;
    const size_t n = size_t(r.ReplayEntityCount);
    r.ReplayEntityGroupAR.assign(n, 0);
    r.ReplayEntitySideIndexAR.assign(n, 0);
    for (int s = 0; s < 2; ++s) {
        int count = 0, groups = 0, lastKind = -1, lastType = -1;
        for (size_t e = 0; e < n; ++e) {
            if (r.ReplayEntitySideAR[e] != s) continue;
            // A group is a run of the same kind and type within one side. The same type met again
            // after another one starts a new group.
            if (count == 0 || r.ReplayEntityKindAR[e] != lastKind ||
                r.ReplayEntityTypeAR[e] != lastType)
                ++groups;
            lastKind = r.ReplayEntityKindAR[e];
            lastType = r.ReplayEntityTypeAR[e];
            r.ReplayEntityGroupAR[e] = groups - 1;
            r.ReplayEntitySideIndexAR[e] = count++;
        }
        r.ReplaySideCountAR[s] = count;
        r.ReplaySideGroupCountAR[s] = groups;
    }
    // The run clock enters the seed, so every load places the units afresh.
    int64_t seed =
        (g.platform.clock().runMs() + int64_t(r.ReplayText.size()) * 7919 + int64_t(n) * 104729) %
        kSeedModulus;
    // The remainder keeps the sign of the sum, and a negative seed would push the fractions below
    // 0 and units out of their band.
    if (seed < 0) seed += kSeedModulus;
    r.ReplayEntityDistanceAR.assign(n, 0);
    r.ReplayEntityVerticalAR.assign(n, 0);
    for (size_t e = 0; e < n; ++e) {
        r.ReplayEntityRevealAR[e] = 0;
        // Each group gets a band of distances, the first nearest the centre, and the bands
        // together span 0.08 to 0.98. Three groups give a width of about 0.39 and a step of 0.25,
        // so neighbours overlap. A single group keeps to 0.08 to 0.63.
        const int bands = std::max(1, r.ReplaySideGroupCountAR[r.ReplayEntitySideAR[e]]);
        const double width = std::min(0.55, 0.9 / (1 + 0.65 * (bands - 1)));
        const double step = bands > 1 ? (0.9 - width) / (bands - 1) : 0;
        const double nearEdge = 0.08 + r.ReplayEntityGroupAR[e] * step;
        // Two draws per entity, one for each axis; the fraction is always below 1, so the far edge
        // of the band is not reached.
        seed = nextSeed(seed);
        r.ReplayEntityDistanceAR[e] = nearEdge + width * double(seed) / kSeedModulus;
        seed = nextSeed(seed);
        r.ReplayEntityVerticalAR[e] = 0.06 + 0.88 * double(seed) / kSeedModulus;
    }
}

void markDirty(obj_CombatReplay& r) {
    // Set on load, on a changed layout, and when an entity is revealed or destroyed. Fading
    // flashes and explosions do not set it.
    r.ReplayFleetSurfaceDirty = true;
}

// Makes the entity visible, with a reveal glow when it was hidden; true when it was hidden.
bool reveal(obj_CombatReplay& r, int e) {
    if (e < 0) return false;
    const bool hidden = !r.ReplayEntityVisibleAR[size_t(e)];
    if (hidden) {
        // The glow fades only while the entity is on the active effect list, so a caller that gets
        // true must also activate the effect.
        r.ReplayEntityRevealAR[size_t(e)] = kReplayRevealFrames;
        markDirty(r);
    }
    r.ReplayEntityVisibleAR[size_t(e)] = 1;
    return hidden;
}

// A hit lands on the entity: arc, reveal, flash, pending destruction.
void landHit(obj_CombatReplay& r, int target, int hitEvent, bool crippling, int& previous,
             int64_t arcSeed) {
    // An event whose numbers name no entity has no effect, and the arc chain keeps its previous
    // end.
    if (target < 0) return;
    // Arcs chain through the targets: a crippling shot with hits on 4 and 7 draws source to 4,
    // then 4 to 7. The caller keeps the previous target between hits for this.
    if (crippling) {
        scr_CombatReplayArcBegin(r, previous, target, arcSeed);
        previous = target;
    }
    reveal(r, target);
    r.ReplayEntityFlashAR[size_t(target)] = kReplayFlashFrames;
    // The target stays alive until the next E event, so later shots of the same round can still
    // start from it or hit it.
    if (eventData(r, hitEvent, 4) != 0) r.ReplayEntityPendingDestroyAR[size_t(target)] = 1;
    scr_CombatReplayActivateEffect(r, target);
}

// The explosion timer only runs down through the effect list, hence the activation along with it.
void destroyEntity(obj_CombatReplay& r, size_t e) {
    r.ReplayEntityAliveAR[e] = 0;
    r.ReplayEntityExplosionAR[e] = kReplayExplosionFrames;
    scr_CombatReplayActivateEffect(r, int(e));
    markDirty(r);
}

// The first H at or after `from` before `stop`, skipping N records; `stop` when none.
int nextHit(const obj_CombatReplay& r, int from, int stop) {
    for (int k = from; k < stop; ++k)
        if (eventKind(r, k) == 'H') return k;
    return stop;
}

// The first event after `shot` that is neither H nor N.
int shotStop(const obj_CombatReplay& r, int shot) {
    // A shot owns the H and N records that directly follow it; the result is also where the next
    // event begins.
    int k = shot + 1;
    while (k < r.ReplayEventCount && (eventKind(r, k) == 'H' || eventKind(r, k) == 'N')) ++k;
    return k;
}

// Picks where a shot without a target flies: just beyond the far edge, at 1.1 widths for side 0
// and -0.1 for side 1.
void missPoint(const Game& g, int shotEvent, int64_t side, double& x, double& y) {
    x = guiW(g) * (1.1 - 1.2 * double(side));
    // The height comes from the event index, so one shot always misses at the same spot. At a GUI
    // height of 720, event 20 gives 940 % 540 = 400 and so 490. The lower bound of 1 prevents a
    // division by zero in a low window.
    y = 90 + double((int64_t(shotEvent) * 47) % std::max<int64_t>(1, int64_t(guiH(g) - 180)));
}

// A shooter that names no entity fires from the middle height of its own half, a quarter or three
// quarters of the way across.
void shooterPoint(const Game& g, int source, int64_t side, double& x, double& y) {
    const obj_CombatReplay& r = g.CombatReplay;
    if (source >= 0) {
        x = r.ReplayEntityXAR[size_t(source)];
        y = r.ReplayEntityYAR[size_t(source)];
    } else {
        x = guiW(g) * (0.25 + 0.5 * double(side));
        y = guiH(g) * 0.5;
    }
}

// Sets up the flight of the shot at the event index. The layout must have run, as the positions
// are read here.
void startSingleShot(Game& g) {
    obj_CombatReplay& r = g.CombatReplay;
    const int shot = r.ReplayEventIndex;
    const int source = eventEntity(g, shot);
    if (source >= 0 && reveal(r, source)) scr_CombatReplayActivateEffect(r, source);
    r.ReplayShotHitStop = shotStop(r, shot);
    r.ReplayShotHitStart = nextHit(r, shot + 1, r.ReplayShotHitStop);
    // Stays -1 both for a shot without hits and for a hit that names no entity; either way the
    // shot flies to the miss point.
    r.ReplayShotTarget =
        r.ReplayShotHitStart < r.ReplayShotHitStop ? eventEntity(g, r.ReplayShotHitStart) : -1;
    r.ReplayShotCritical = eventData(r, shot, 5) != 0;
    r.ReplayShotCrippling = eventData(r, shot, 6) != 0;
    const int64_t side = eventData(r, shot, 0);
    shooterPoint(g, source, side, r.ReplayShotStartX, r.ReplayShotStartY);
    if (r.ReplayShotTarget >= 0) {
        r.ReplayShotEndX = r.ReplayEntityXAR[size_t(r.ReplayShotTarget)];
        r.ReplayShotEndY = r.ReplayEntityYAR[size_t(r.ReplayShotTarget)];
    } else {
        missPoint(g, shot, side, r.ReplayShotEndX, r.ReplayShotEndY);
    }
    r.ReplayShotSource = source;
    r.ReplayShotPreviousTarget = source;
    r.ReplayShotProgress = 0;
    r.ReplayShotActive = true;
    // Skips the shot's hits and notes, which are now reached through the hit start and stop alone.
    r.ReplayEventIndex = r.ReplayShotHitStop;
}

// Moves the shot on by one step and lands its hits one per flight, each flight starting again from
// the shooter.
void advanceSingleShot(Game& g) {
    obj_CombatReplay& r = g.CombatReplay;
    // Positions are read again each step because a resize may have moved the entities in
    // mid-flight. Unnamed ends keep the points they had.
    if (r.ReplayShotSource >= 0) {
        r.ReplayShotStartX = r.ReplayEntityXAR[size_t(r.ReplayShotSource)];
        r.ReplayShotStartY = r.ReplayEntityYAR[size_t(r.ReplayShotSource)];
    }
    if (r.ReplayShotTarget >= 0) {
        r.ReplayShotEndX = r.ReplayEntityXAR[size_t(r.ReplayShotTarget)];
        r.ReplayShotEndY = r.ReplayEntityYAR[size_t(r.ReplayShotTarget)];
    }
    // At speed 1 a flight takes 12 steps: 11 reach 0.99, the twelfth 1.08.
    r.ReplayShotProgress += 0.09 * r.ReplaySpeed;
    if (r.ReplayShotProgress < 1) return;
    const int stop = r.ReplayShotHitStop;
    if (r.ReplayShotHitStart < stop) {
        const int hit = r.ReplayShotHitStart;
        // The event index already stands behind the shot and does not move while it flies, so only
        // the hit's index makes the arc seeds differ within a shot.
        landHit(r, eventEntity(g, hit), hit, r.ReplayShotCrippling, r.ReplayShotPreviousTarget,
                int64_t(r.ReplayEventIndex) * 97 + int64_t(hit) * 53);
        r.ReplayShotHitStart = nextHit(r, hit + 1, stop);
    }
    if (r.ReplayShotHitStart < stop) {
        r.ReplayShotTarget = eventEntity(g, r.ReplayShotHitStart);
        if (r.ReplayShotTarget >= 0) {
            r.ReplayShotEndX = r.ReplayEntityXAR[size_t(r.ReplayShotTarget)];
            r.ReplayShotEndY = r.ReplayEntityYAR[size_t(r.ReplayShotTarget)];
        }
        r.ReplayShotProgress = 0;
        return;
    }
    r.ReplayShotActive = false;
    // A positive timer makes the next step wait before it takes another event.
    r.ReplayTimer = 1;
}

// Gathers all consecutive shots into lanes, one per shot, and lines up each side's hits as a queue
// of actions. The two queues run side by side on one clock, so both sides fire at the same time.
void volleyBegin(Game& g) {
    obj_CombatReplay& r = g.CombatReplay;
    r.ReplayVolleyCount = 0;
    r.ReplayVolleyClock = 0;
    for (auto* v : {&r.ReplayVolleyShotAR, &r.ReplayVolleySourceAR, &r.ReplayVolleyNextAR,
                    &r.ReplayVolleyStopAR, &r.ReplayVolleyPreviousTargetAR,
                    &r.ReplayVolleySideOrdinalAR, &r.ReplayVolleyStartActionAR})
        v->clear();
    r.ReplayVolleyStartAR.clear();
    r.ReplayVolleyImpactAR.clear();
    r.ReplayVolleyProgressAR.clear();
    r.ReplayVolleyDoneAR.clear();
    r.ReplayVolleyDrawLaneAR.clear();
    r.ReplayVolleyDrawCount = 0;
    for (int s = 0; s < 2; ++s) {
        r.ReplayVolleySideLaneCountAR[s] = 0;
        r.ReplayVolleyActionCountAR[s] = 0;
        r.ReplayVolleyActionCursorAR[s] = 0;
        r.ReplayVolleySideHitsAR[s] = 0;
        r.ReplayVolleyActionLaneAR[s].clear();
        r.ReplayVolleyActionEventAR[s].clear();
    }
    // Every pass moves the index to the shot's stop, which is at least one further, and the kind
    // of an event past the end is 0, so the loop terminates.
    while (eventKind(r, r.ReplayEventIndex) == 'S') {
        const int shot = r.ReplayEventIndex;
        const int side = eventData(r, shot, 0) == 0 ? 0 : 1;
        const int lane = r.ReplayVolleyCount++;
        const int source = eventEntity(g, shot);
        if (source >= 0 && reveal(r, source)) scr_CombatReplayActivateEffect(r, source);
        const int stop = shotStop(r, shot);
        r.ReplayVolleyShotAR.push_back(shot);
        r.ReplayVolleySourceAR.push_back(source);
        r.ReplayVolleyStopAR.push_back(stop);
        r.ReplayVolleyNextAR.push_back(nextHit(r, shot + 1, stop));
        r.ReplayVolleyPreviousTargetAR.push_back(source);
        r.ReplayVolleyProgressAR.push_back(0);
        r.ReplayVolleyDoneAR.push_back(0);
        r.ReplayVolleySideOrdinalAR.push_back(r.ReplayVolleySideLaneCountAR[side]++);
        // The lane's first action is the number already queued on its side. Shots with 2, 0 and 1
        // hits on one side start at actions 0, 2 and 3.
        r.ReplayVolleyStartActionAR.push_back(r.ReplayVolleyActionCountAR[side]);
        bool any = false;
        for (int k = shot + 1; k < stop; ++k) {
            if (eventKind(r, k) != 'H') continue;
            any = true;
            r.ReplayVolleyActionLaneAR[side].push_back(lane);
            r.ReplayVolleyActionEventAR[side].push_back(k);
        }
        // A shot without hits still queues one action, marked -1, so that its miss takes an
        // interval like a hit does.
        if (!any) {
            r.ReplayVolleyActionLaneAR[side].push_back(lane);
            r.ReplayVolleyActionEventAR[side].push_back(-1);
        }
        // Must be updated inside the loop, because the next lane of this side takes its first
        // action from it.
        r.ReplayVolleyActionCountAR[side] = int(r.ReplayVolleyActionLaneAR[side].size());
        r.ReplayVolleySideHitsAR[side] = r.ReplayVolleyActionCountAR[side];
        r.ReplayEventIndex = stop;
    }
    r.ReplayVolleyActive = r.ReplayVolleyCount > 0;
    // Up to 10 actions on the longer side take 12 each; 40 take 3 each. The whole volley therefore
    // never lasts longer than 120 on its clock.
    r.ReplayVolleyInterval = std::min(12.0, 120.0 / std::max({1, r.ReplayVolleyActionCountAR[0],
                                                              r.ReplayVolleyActionCountAR[1]}));
    // Rounds up so that at most 24 bolts are drawn per side: 24 lanes give a stride of 1, 25 give
    // 2, and 100 give 5 with 20 bolts drawn.
    for (int s = 0; s < 2; ++s)
        r.ReplayVolleySideStrideAR[s] = std::max(1, (r.ReplayVolleySideLaneCountAR[s] + 23) / 24);
    for (int lane = 0; lane < r.ReplayVolleyCount; ++lane) {
        const int side = eventData(r, r.ReplayVolleyShotAR[size_t(lane)], 0) == 0 ? 0 : 1;
        const int stride = r.ReplayVolleySideStrideAR[side];
        // The flight ends when the lane's first action lands. With a stride above 1 the start of
        // an early bolt can lie before clock 0, so it is first seen partway along its path.
        const double leave = r.ReplayVolleyStartActionAR[size_t(lane)] * r.ReplayVolleyInterval;
        const double land = leave + r.ReplayVolleyInterval;
        const bool drawn = r.ReplayVolleySideOrdinalAR[size_t(lane)] % stride == 0;
        // A drawn bolt stands for its side's next `stride` lanes and flies for as long as they
        // take, landing with its own hit: in a large battle one interval is a small part of a
        // frame, and a bolt that short is never in flight when a frame is drawn.
        r.ReplayVolleyStartAR.push_back(drawn ? land - stride * r.ReplayVolleyInterval : leave);
        r.ReplayVolleyImpactAR.push_back(land);
        if (drawn) r.ReplayVolleyDrawLaneAR.push_back(lane);
    }
    r.ReplayVolleyDrawCount = int(r.ReplayVolleyDrawLaneAR.size());
}

// Advances the clock, lands what is due on each side, then updates the drawn bolts.
void volleyStep(Game& g) {
    obj_CombatReplay& r = g.CombatReplay;
    r.ReplayVolleyClock += r.ReplaySpeed;
    const double interval = r.ReplayVolleyInterval;
    for (int s = 0; s < 2; ++s) {
        int& cursor = r.ReplayVolleyActionCursorAR[s];
        // Several actions can fall due in one step. With an interval of 0.3 and speed 1 the first
        // step lands those at 0.3, 0.6 and 0.9; taking only one per step would leave the queue
        // behind the clock.
        while (cursor < r.ReplayVolleyActionCountAR[s] &&
               r.ReplayVolleyClock >= (cursor + 1) * interval) {
            const size_t lane = size_t(r.ReplayVolleyActionLaneAR[s][size_t(cursor)]);
            const int hit = r.ReplayVolleyActionEventAR[s][size_t(cursor)];
            const int stop = r.ReplayVolleyStopAR[lane];
            if (hit >= 0) {
                const int shot = r.ReplayVolleyShotAR[lane];
                landHit(r, eventEntity(g, hit), hit, eventData(r, shot, 6) != 0,
                        r.ReplayVolleyPreviousTargetAR[lane],
                        int64_t(shot) * 97 + int64_t(hit) * 53);
                r.ReplayVolleyNextAR[lane] = nextHit(r, hit + 1, stop);
            } else {
                r.ReplayVolleyNextAR[lane] = stop;
            }
            // A lane's actions are adjacent in its side's queue, so if it has another hit, that
            // one lands exactly one interval after this.
            r.ReplayVolleyStartAR[lane] = (cursor + 1) * interval;
            r.ReplayVolleyImpactAR[lane] = (cursor + 2) * interval;
            if (r.ReplayVolleyNextAR[lane] >= stop) r.ReplayVolleyDoneAR[lane] = 1;
            ++cursor;
        }
    }
    for (int lane : r.ReplayVolleyDrawLaneAR) {
        const size_t l = size_t(lane);
        const double leave = r.ReplayVolleyStartAR[l], land = r.ReplayVolleyImpactAR[l];
        // Clamped because the clock may be outside the bolt's window, and the lower bound on the
        // duration keeps the division away from zero.
        r.ReplayVolleyProgressAR[l] =
            std::clamp((r.ReplayVolleyClock - leave) / std::max(0.001, land - leave), 0.0, 1.0);
    }
    bool left = false;
    for (int s = 0; s < 2; ++s)
        left = left || r.ReplayVolleyActionCursorAR[s] < r.ReplayVolleyActionCountAR[s];
    // The volley ends only when both queues are used up; the shorter side waits for the longer.
    // The following step goes back to the event list.
    if (!left) r.ReplayVolleyActive = false;
}

// A mark is passed when clock < mark <= clock + speed.
bool passes(double clock, double speed, double mark) {
    // One step's range ends where the next begins, so each mark is met once even if the speed
    // changes. A mark of 0 would never be met, as the clock starts there.
    return clock < mark && mark <= clock + speed;
}

// Intro time at which a defender appears. With 10 defenders they come 6 apart, so index 3 appears
// at 48; with 60 they come 3 apart. All appear before 210.
double defenderPopIn(const obj_CombatReplay& r, int sideIndex) {
    return 30 + sideIndex * std::min(6.0, 180.0 / std::max(1, r.ReplaySideCountAR[1]));
}

// Plays the sounds for the marks that the coming step will cross, so it has to run before the
// intro clock is advanced.
void arrivalSounds(Game& g) {
    const obj_CombatReplay& r = g.CombatReplay;
    const double clock = r.ReplayIntro, speed = r.ReplaySpeed;
    if (r.ReplayDenseMode) {
        if (passes(clock, speed, 24)) scr_ReplaySound(g);
        if (passes(clock, speed, 40)) scr_ReplaySound(g);
        return;
    }
    const int defenders = r.ReplaySideCountAR[1];
    // Rounds up to allow at most 12 arrival sounds: 30 defenders give a stride of 3 and so 10
    // sounds.
    const int stride = std::max(1, (defenders + 11) / 12);
    for (int e = 0; e < r.ReplayEntityCount; ++e) {
        const size_t k = size_t(e);
        // Attackers and hidden defenders arrive silently, but a hidden one still uses up its side
        // index and so its turn in the stride.
        if (r.ReplayEntitySideAR[k] != 1 || !r.ReplayEntityVisibleAR[k]) continue;
        const int index = r.ReplayEntitySideIndexAR[k];
        if (index % stride != 0) continue;
        if (passes(clock, speed, defenderPopIn(r, index))) scr_ReplaySound(g);
    }
}

// Runs down the three timers of each listed entity and packs the list in place. The write position
// never passes the read position, so no unread entry is overwritten.
void ageEffects(obj_CombatReplay& r) {
    const double speed = r.ReplaySpeed;
    size_t kept = 0;
    for (size_t k = 0; k < r.ReplayActiveEffectEntityAR.size(); ++k) {
        const size_t e = size_t(r.ReplayActiveEffectEntityAR[k]);
        double& flash = r.ReplayEntityFlashAR[e];
        double& boom = r.ReplayEntityExplosionAR[e];
        double& glow = r.ReplayEntityRevealAR[e];
        flash = std::max(0.0, flash - speed);
        boom = std::max(0.0, boom - speed);
        glow = std::max(0.0, glow - speed);
        // The flag must be cleared when the entity leaves the list; otherwise a later hit could
        // not put it back and its flash would stay lit.
        if (flash > 0 || boom > 0 || glow > 0)
            r.ReplayActiveEffectEntityAR[kept++] = int(e);
        else
            r.ReplayEntityEffectActiveAR[e] = 0;
    }
    r.ReplayActiveEffectEntityAR.resize(kept);
    r.ReplayActiveEffectCount = int(kept);
}

// Packs all the arc arrays together so that one index keeps meaning the same arc in each. An arc
// array added later must be copied and resized here too.
void ageArcs(obj_CombatReplay& r) {
    size_t kept = 0;
    for (size_t k = 0; k < size_t(r.ReplayArcCount); ++k) {
        const double life = r.ReplayArcLifeAR[k] - r.ReplaySpeed;
        // An arc starts with a life of 10, so at speed 1 it is dropped on the tenth step.
        if (!(life > 0)) continue;
        r.ReplayArcSourceAR[kept] = r.ReplayArcSourceAR[k];
        r.ReplayArcTargetAR[kept] = r.ReplayArcTargetAR[k];
        r.ReplayArcStartXAR[kept] = r.ReplayArcStartXAR[k];
        r.ReplayArcStartYAR[kept] = r.ReplayArcStartYAR[k];
        r.ReplayArcEndXAR[kept] = r.ReplayArcEndXAR[k];
        r.ReplayArcEndYAR[kept] = r.ReplayArcEndYAR[k];
        r.ReplayArcLifeAR[kept] = life;
        r.ReplayArcSeedAR[kept] = r.ReplayArcSeedAR[k];
        ++kept;
    }
    r.ReplayArcCount = int(kept);
    for (auto* v : {&r.ReplayArcSourceAR, &r.ReplayArcTargetAR}) v->resize(kept);
    for (auto* v : {&r.ReplayArcStartXAR, &r.ReplayArcStartYAR, &r.ReplayArcEndXAR,
                    &r.ReplayArcEndYAR, &r.ReplayArcLifeAR})
        v->resize(kept);
    r.ReplayArcSeedAR.resize(kept);
}

// Takes events until one of them sets a timer, starts a shot or ends the replay. Events that cause
// no wait pass within the same step.
void takeEvents(Game& g) {
    obj_CombatReplay& r = g.CombatReplay;
    while (r.ReplayEventIndex < r.ReplayEventCount && !r.ReplayShotActive && !(r.ReplayTimer > 0)) {
        const int ev = r.ReplayEventIndex;
        switch (eventKind(r, ev)) {
            case 'R':
                r.ReplayRound = int(eventData(r, ev, 0));
                r.ReplayFirstStrike = eventData(r, ev, 1) != 0;
                ++r.ReplayEventIndex;
                r.ReplayTimer = 18;
                break;
            case 'S':
                // Outside first strike the shots are played as a volley. The return is needed
                // because the loop's condition does not look at the active volley.
                if (!r.ReplayFirstStrike) {
                    volleyBegin(g);
                    return;
                }
                startSingleShot(g);
                break;
            case 'E':
                // All losses marked since the last E event go at once. This comes before the
                // reveal below, so entities just destroyed count as no longer alive there.
                for (size_t e = 0; e < size_t(r.ReplayEntityCount); ++e) {
                    if (!r.ReplayEntityPendingDestroyAR[e]) continue;
                    r.ReplayEntityPendingDestroyAR[e] = 0;
                    destroyEntity(r, e);
                }
                if (eventData(r, ev, 1) != 0) {
                    for (size_t e = 0; e < size_t(r.ReplayEntityCount); ++e) {
                        if (!r.ReplayEntityAliveAR[e]) continue;
                        if (reveal(r, int(e))) scr_CombatReplayActivateEffect(r, int(e));
                    }
                }
                ++r.ReplayEventIndex;
                r.ReplayTimer = 20;
                break;
            case 'X':
                // Destroys at once every living kind 3 entity of the event's type, without the
                // pending mark that hits use.
                for (size_t e = 0; e < size_t(r.ReplayEntityCount); ++e)
                    if (r.ReplayEntityKindAR[e] == 3 && r.ReplayEntityAliveAR[e] &&
                        r.ReplayEntityTypeAR[e] == eventData(r, ev, 0))
                        destroyEntity(r, e);
                ++r.ReplayEventIndex;
                r.ReplayTimer = 20;
                break;
            case 'Z':
                r.ReplayFinished = true;
                ++r.ReplayEventIndex;
                return;
            // Reached by H and N records that follow no shot; they are passed over without a wait.
            default:
                ++r.ReplayEventIndex;
                break;
        }
    }
}

}  // namespace

// Returns Game's own replay object, which the caller must not free, or null when the text is
// refused. The text must not be a view of the current replay's own text, which is released before
// the copy is made.
obj_CombatReplay* scr_CombatReplayOpen(Game& g, std::string_view text, Rgb attacker, Rgb defender) {
    // Checked before the destroy, so a refused text leaves the replay that is already open
    // untouched.
    if (!scr_CombatReplayValidate(g, text)) return nullptr;
    scr_CombatReplayDestroy(g);
    obj_CombatReplay& r = g.CombatReplay;
    r.Exists = true;
    r.ReplayText = std::string(text);
    r.ReplayAttackerColor = attacker;
    r.ReplayDefenderColor = defender;
    if (!scr_CombatReplayLoad(g)) {
        scr_CombatReplayDestroy(g);
        return nullptr;
    }
    return &r;
}

// Rebuilds everything from the kept text. The order matters: lookups are sized before parsing,
// grouping supplies the counts for the playback reset, and the layout needs the distances from
// grouping.
bool scr_CombatReplayLoad(Game& g) {
    obj_CombatReplay& r = g.CombatReplay;
    r.ReplayLoaded = false;
    if (!scr_CombatReplayValidate(g, r.ReplayText)) return false;
    r.ReplayTurnPosition = 0;
    for (int s = 0; s < 2; ++s) {
        r.ReplayEraAR[s] = 1;
        r.ReplayTrimAR[s] = r.ReplayHighlightAR[s] = Rgb{255, 255, 255};
    }
    // The colours given on opening stand unless an M record replaces them.
    r.ReplayMainAR[0] = r.ReplayAttackerColor;
    r.ReplayMainAR[1] = r.ReplayDefenderColor;
    clearEntities(r);
    const size_t slots = size_t(
        std::max(0, g.ClientController.ShipTypeCount + g.ClientController.StructureTypeCount));
    for (int s = 0; s < 2; ++s) {
        r.ReplaySideCountAR[s] = r.ReplaySideGroupCountAR[s] = 0;
        r.ReplayLookupStartAR[s].assign(slots, -1);
        r.ReplayLookupCountAR[s].assign(slots, 0);
    }
    parseSection(g, replaySectionView(r.ReplayText, "HX2"));
    groupAndPlace(g);
    resetPlayback(r);
    // No real size equals -1, so the layout below cannot take its early exit and leave the new
    // entities without positions.
    r.ReplayLayoutWidth = r.ReplayLayoutHeight = -1;
    markDirty(r);
    scr_CombatReplayLayout(g);
    // A text that parses but yields no entities or no events counts as not loaded, and steps then
    // ignore it.
    r.ReplayLoaded = r.ReplayEntityCount > 0 && r.ReplayEventCount > 0;
    return r.ReplayLoaded;
}

// Turns relative places into GUI units, side 0 left of the centre and side 1 right. It is cheap to
// call each step, since an unchanged size returns at once.
bool scr_CombatReplayLayout(Game& g) {
    obj_CombatReplay& r = g.CombatReplay;
    const double w = guiW(g), h = guiH(g);
    if (w == r.ReplayLayoutWidth && h == r.ReplayLayoutHeight) return true;
    r.ReplayLayoutWidth = w;
    r.ReplayLayoutHeight = h;
    markDirty(r);
    const size_t n = size_t(r.ReplayEntityCount);
    r.ReplayEntityXAR.resize(n);
    r.ReplayEntityYAR.resize(n);
    r.ReplayEntityScaleAR.resize(n);
    const double avail = std::max(80.0, h - 179);
    double scale[2];
    for (int s = 0; s < 2; ++s) {
        const int count = std::max(1, r.ReplaySideCountAR[s]);
        // Sizes units by the area each has on its side. At 1280 by 720, 400 units give about 0.80,
        // while 20 would give 3.59 and are held at 1.25.
        scale[s] = std::min(1.25, std::max(0.22, std::sqrt(w * 0.43 * avail / count) / 34));
    }
    for (size_t e = 0; e < n; ++e) {
        const int s = r.ReplayEntitySideAR[e];
        const double off = r.ReplayEntityDistanceAR[e] * w * kDistanceUnit;
        r.ReplayEntityXAR[e] = s == 0 ? w / 2 - off : w / 2 + off;
        r.ReplayEntityYAR[e] = 104 + r.ReplayEntityVerticalAR[e] * avail;
        r.ReplayEntityScaleAR[e] = scale[s];
    }
    return true;
}

int scr_CombatReplayFindEntity(const Game& g, int side, int kind, int type, int ordinal) {
    return findEntity(g.CombatReplay, g.ClientController.ShipTypeCount,
                      g.ClientController.StructureTypeCount, side, kind, type, ordinal);
}

void scr_CombatReplayDestroy(Game& g) {
    obj_CombatReplay& r = g.CombatReplay;
    Drawing* d = g.platform.drawing();
    // Must come before the reset below, which would lose the surface's number. A negative number
    // means there is no surface.
    if (r.ReplayFleetSurface >= 0 && d) d->freeSurface(r.ReplayFleetSurface);
    r = obj_CombatReplay{};
    // The still picture is kept in the UI controller, so resetting the replay object does not
    // release it.
    CombatReplayStillPicture& still = g.UIController.CombatReplayStillKept;
    still.picture.free(d);
    still = CombatReplayStillPicture{};
}

// Adds the entity to the list that ageEffects works through, and returns true only when it was not
// there yet.
bool scr_CombatReplayActivateEffect(obj_CombatReplay& r, int entity) {
    if (entity < 0 || entity >= r.ReplayEntityCount) return false;
    // Keeps each entity on the list once; a second entry would run its timers down twice per step.
    if (r.ReplayEntityEffectActiveAR[size_t(entity)]) return false;
    r.ReplayEntityEffectActiveAR[size_t(entity)] = 1;
    r.ReplayActiveEffectEntityAR.push_back(entity);
    r.ReplayActiveEffectCount = int(r.ReplayActiveEffectEntityAR.size());
    return true;
}

// Copies both end positions into the arc. A target outside the entities makes no arc.
void scr_CombatReplayArcBegin(obj_CombatReplay& r, int from, int to, int64_t seed) {
    if (to < 0 || to >= r.ReplayEntityCount) return;
    if (from >= r.ReplayEntityCount) from = -1;
    // Without a source the arc starts and ends at the target, so the position arrays are never
    // read at -1.
    const size_t a = size_t(from >= 0 ? from : to), b = size_t(to);
    r.ReplayArcSourceAR.push_back(from);
    r.ReplayArcTargetAR.push_back(to);
    r.ReplayArcStartXAR.push_back(r.ReplayEntityXAR[a]);
    r.ReplayArcStartYAR.push_back(r.ReplayEntityYAR[a]);
    r.ReplayArcEndXAR.push_back(r.ReplayEntityXAR[b]);
    r.ReplayArcEndYAR.push_back(r.ReplayEntityYAR[b]);
    r.ReplayArcLifeAR.push_back(10);
    r.ReplayArcSeedAR.push_back(seed);
    ++r.ReplayArcCount;
}

// Advances playback by one step. At most one of intro, wait, volley, single shot or event taking
// moves in a step, in that order of precedence.
void scr_CombatReplayStep(Game& g) {
    obj_CombatReplay& r = g.CombatReplay;
    if (!r.Exists || !r.ReplayLoaded) return;
    // Comes before the pause check so that a resize also moves the units of a paused replay.
    scr_CombatReplayLayout(g);
    if (r.ReplayPaused) return;
    if (r.ReplayIntro < r.ReplayIntroDuration) {
        arrivalSounds(g);
        r.ReplayIntro += r.ReplaySpeed;
        return;
    }
    // Runs before the finished check, so the last explosions and arcs still fade after the Z
    // event.
    ageEffects(r);
    ageArcs(r);
    if (r.ReplayFinished) return;
    if (r.ReplayTimer > 0) {
        // The wait is counted in whole steps: 18 takes 18 steps at speed 1 and 5 at speed 4, and
        // the time left over is not carried on.
        r.ReplayTimer -= r.ReplaySpeed;
        return;
    }
    if (r.ReplayVolleyActive) {
        volleyStep(g);
        return;
    }
    if (r.ReplayShotActive) {
        advanceSingleShot(g);
        return;
    }
    takeEvents(g);
}

// Makes a short rising tone. The phase 900t + 1800t² gives a pitch of 900 + 3600t, from 900 Hz up
// to 1260 Hz at the end.
std::vector<int16_t> replaySoundSamples() {
    std::vector<int16_t> out(kSoundSamples);
    for (int i = 0; i < kSoundSamples; ++i) {
        const double t = double(i) / kSoundRate;
        // Squared below, this fades the sound in from silence and out again, so it does not click
        // at either end.
        const double env = std::sin(std::numbers::pi * i / kSoundSamples);
        const double tone = std::sin(2 * std::numbers::pi * (900 * t + 1800 * t * t));
        out[size_t(i)] = int16_t(std::lround(1800 * env * env * tone));
    }
    return out;
}

// Returns true only when a sound was started; it is false when sound is off, when the last one is
// too recent, or when the audio refuses it.
bool scr_ReplaySound(Game& g) {
    ReplaySoundGlobals& s = g.global;
    // An unset switch becomes on at first use, while an explicit off is kept.
    if (!s.ReplaySoundEnabled) s.ReplaySoundEnabled = true;
    if (!*s.ReplaySoundEnabled) return false;
    if (!s.ReplaySoundID) {
        s.ReplaySoundBuffer = replaySoundSamples();
        s.ReplaySoundID = true;
        // Far enough back that the first sound passes the gap check even with the run clock at 0.
        s.ReplaySoundLast = -1000;
    }
    const int64_t now = g.platform.clock().runMs();
    if (now - s.ReplaySoundLast < kSoundGapMs) return false;
    if (!g.platform.audio().play(s.ReplaySoundBuffer.data(), s.ReplaySoundBuffer.size(), kSoundRate,
                                 kPlayVolume))
        return false;
    // Noted only after a successful start, so a refused sound does not hold back the next one.
    s.ReplaySoundLast = now;
    return true;
}
