// The host's private-seat panels: approving a seat's first device and pairing devices to seats.
#pragma once

struct Game;
struct GuiFrame;
struct PrivateSeatRequest;

// While a device waits for approval: its two buttons, centred at mid-height, over whatever
// screen showed. True when the pass ends here.
bool privateSeatApprovalLayout(Game& g);
// While the pairing panel is open: its four buttons in two rows. True when the pass ends here.
bool privatePairPanelLayout(Game& g);

// The veil, the claim's two lines and only its Approve and Decline buttons.
void privateSeatApprovalDraw(const GuiFrame& f, const PrivateSeatRequest& claim);
// The veil, the seat line, the code on show with its hint, and every listed button.
void privatePairPanelDraw(const GuiFrame& f);
