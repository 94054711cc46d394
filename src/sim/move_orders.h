// Move orders: the checks before a move, the walk along its planned route, the arrival
// buffers, and ResultCode, the outcome number of every result row.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "core/resumable.h"
#include "sim/order_row.h"

struct Game;

// ResultCode: field 4 of a result row.
struct ResultCode {
    static constexpr int Complete = 0;
    static constexpr int Partial = 1;             // moved, then stopped short
    static constexpr int InvalidRouteValues = 2;  // reserved
    static constexpr int SourceNotYours = 3;
    static constexpr int NotEnoughUnits = 4;
    static constexpr int OtherTurn = 5;
    static constexpr int NoPlannedRoute = 6;
    static constexpr int InvalidEndpoints = 7;
    static constexpr int SameStar = 8;
    static constexpr int InvalidValues = 9;
    static constexpr int InvalidStarID = 10;
    static constexpr int UnknownStar = 11;
    static constexpr int InvalidQuantity = 12;
    static constexpr int InvalidRouteStar = 13;
    static constexpr int RouteRepeats = 14;
    static constexpr int RouteUnavailable = 15;
    static constexpr int OtherFailure = 16;
    static constexpr int EnemyOnRoute = 17;
    static constexpr int PurchaseDone = 18;
    static constexpr int PurchaseStarNotYours = 19;
    static constexpr int PurchaseFailed = 20;
    static constexpr int Eliminated = 21;
    static constexpr int NotEnoughResources = 22;
    static constexpr int ShipyardRequired = 23;
    static constexpr int DestinationLost = 24;  // reserved
    static constexpr int DesignRecorded = 25;
    static constexpr int CombatOffset = 32;  // a combat row carries 32 + its move code
    static constexpr int DefenseReport = 54;
};

// Why a move stopped or was refused: the one source of both its text and its ResultCode.
enum class MoveReason {
    None,  // carried out in full
    PlayerEliminated,
    InvalidValues,
    InvalidStarID,
    UnknownStar,
    InvalidQuantity,
    OtherTurn,
    SameStar,
    SourceNotYours,
    NotEnoughUnits,
    UnknownShipType,
    NotEnoughShipType,
    NoPlannedRoute,
    InvalidEndpoints,
    InvalidRouteStar,
    RouteRepeats,
    // Stops on the way; their texts name stars.
    RangeReached,
    RouteUnavailable,
    EnemyOnRoute,
    CombatStop,
};

// What one resolved move did; the same values land in the controller's Resolved* fields.
struct MoveResolution {
    MoveReason why = MoveReason::None;
    std::string reason;  // the text of `why`, empty when carried out in full
    int quantity = 0;
    bool moved = false;
    int arrivalID = 0;
    bool earlyCombat = false;
    std::vector<int> travel{0};  // count of stars visited, then their ids

    // A job whose root is the move reports the reason text.
    WorkValue workValue() const { return reason; }
};

// The first checks of a move; the first that fails, None when all pass.
MoveReason moveValidate(Game& g, double mover, double source, double destination, double quantity,
                        double orderTurn);
// The same checks as text: the reason of the first that fails, empty when all pass.
std::string scr_ValidateMove(Game& g, double mover, double source, double destination,
                             double quantity, double orderTurn);

// Resolves one move. The route is the planned node count followed by the star ids (source
// first, destination last), the count as the row carried it: a count the row cannot hold
// (above 16) is refused, never read past. Also fills the Resolved* fields; an ordinary move
// adds its ships to the arrival buffers and discovers the stars it enters, a combat move only
// takes its ships off the source for the combat batch.
Resumable<MoveResolution> scr_ResolveMove(Game& g, double mover, double source, double destination,
                                          double quantity, double orderTurn, std::vector<int> route,
                                          bool combat, bool reduce, double shipTypeId);

// The ResultCode of a move (0 to 17 or 21) before the combat offset.
int moveResultCode(MoveReason why, bool moved);
// The same from a reason text, for texts that come from elsewhere.
int scr_MoveResultCode(std::string_view reason, bool moved);

// Whether ships of the type may cross another player's star in a combat move: none may.
bool scr_CombatCanTransit(int shipIndex);

// Sizes the arrival buffers to StarCount and empties them.
void arrivalBuffersClear(Game& g);

// The route of a frame argument, "count|id|id|...", as the kind-table starter receives it; a
// field that is not a whole number reads as 0, which the route checks refuse.
std::vector<int> moveRouteFromText(std::string_view text);

// An order row's planned route for scr_ResolveMove: the row's node count as given (so a
// count above 16 is refused rather than cut down), then at most 16 star ids.
std::vector<int> moveOrderRowRoute(const OrderRow& row);
// The route a resolved move travelled: node count, then the star ids.
std::vector<int> moveTravelledRoute(const MoveResolution& move);
