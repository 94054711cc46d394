// Automatic sign-in at start-up: one remembered sign-in per start for the saved account name.
#pragma once

struct Game;

struct AutoSignInState {
    bool SharedAuthAutoAllowed = true;
    bool SharedAuthAutoChecked = false;
    int SharedAuthAutoRequestID = -1;
};

void scr_AccountStartupInit(Game& g);
void scr_AccountStartupStep(Game& g);
