// The host's private-seat panels: approving a seat's first device and pairing devices to seats.
#pragma once

struct Game;

// While a device waits for approval: its two buttons, centred at mid-height, over whatever
// screen showed. True when the pass ends here.
bool privateSeatApprovalLayout(Game& g);
// While the pairing panel is open: its four buttons in two rows. True when the pass ends here.
bool privatePairPanelLayout(Game& g);
