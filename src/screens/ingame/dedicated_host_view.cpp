/*
 * Writes a heading and two fixed messages to the panel, in that order, using the game only to look
 * up their text.
 */
#include "screens/ingame/dedicated_host_view.h"

#include "game.h"
#include "host/device_pairing.h"
#include "screens/gui_frame.h"
#include "screens/ingame/panel_lines.h"
#include "text/text.h"
#include "ui/ui_controller.h"

void dedicatedHostViewDraw(const GuiFrame& f) {
    PanelLines lines(f);
    lines.heading(scr_Text(f.g, "DEDICATED HOST VIEW"));
    lines.line(scr_Text(f.g, "The server is administering this game, not taking a turn."));
    lines.line(scr_Text(f.g, "The authoritative galaxy state is shown here."));
}
