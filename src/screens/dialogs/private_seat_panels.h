// The host's private-seat panels: the first-device approval prompt and the pairing panel.
#pragma once

struct GuiFrame;
struct PrivateSeatRequest;

// The veil, the claim's two lines and only its Approve and Decline buttons.
void privateSeatApprovalDraw(const GuiFrame& f, const PrivateSeatRequest& claim);
// The veil, the seat line, the code on show with its hint, and every listed button.
void privatePairPanelDraw(const GuiFrame& f);
