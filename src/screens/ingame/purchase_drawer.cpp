#include "screens/ingame/purchase_drawer.h"

#include "game.h"

namespace {

// Only this race may pay with scrap.
constexpr int kScrapPayingRace = 2;

}  // namespace

void purchaseDrawerLayout(Game& g) {
    obj_ClientController& c = g.ClientController;
    const int seat = c.LocalPlayerID - 1;
    if (c.LocalPlayerID < 1 || c.LocalPlayerID > c.PlayerCount ||
        static_cast<size_t>(seat) >= c.PlayerRaceIDAR.size())
        return;
    if (c.PlayerRaceIDAR[static_cast<size_t>(seat)] != kScrapPayingRace) c.PurchasePaymentMode = 0;
}
