// The HUD balance: what the queued purchases leave of the local seat's credits and scrap.
#pragma once

struct Game;
struct GuiFrame;

struct HudBalance {
    long long credits = 0, scrap = 0;
    // False when a queued purchase's price is not known yet.
    bool creditsKnown = true, scrapKnown = true;
};

// The local seat's balances after its queued purchases (the seat must be in range).
HudBalance hudBalanceOf(const Game& g);

// Frame step: the balance lines at the map's top-left while a round is planned.
bool hudBalanceDraw(const GuiFrame& f);
