// The host connection setup and host action screens: their buttons, the body-text step that
// keeps the grid below their paragraphs, and their panels.
#pragma once
#include <string>

struct Game;
struct GuiFrame;

// The router gateway line: the first row of the gateway table that holds.
std::string hostSetupGatewayLine(const Game& g);

void hostSetupLayout(Game& g);
void hostActionLayout(Game& g);
// The screens' body-text steps: the grid's first row goes below the screen's paragraph.
void hostSetupBodyText(Game& g);
void hostActionBodyText(Game& g);

void hostSetupDraw(const GuiFrame& f);
void hostActionDraw(const GuiFrame& f);
