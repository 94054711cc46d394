// The development test tools and the connection diagnostics: their buttons, the body-text
// step that keeps the grid below their texts, and their panels. Both are reached only while
// the development switch TestToolsAvailable is on.
#pragma once
#include <string>
#include <string_view>

struct Game;
struct GuiFrame;

// The port check line for check state 0 (not checked), 1 (available) or any other (blocked).
std::string_view diagnosticsPortLine(const Game& g);

void testToolsLayout(Game& g);
void diagnosticsLayout(Game& g);
// The screens' body-text steps: the grid's first row goes below the paragraph (and, for the
// diagnostics, its lines).
void testToolsBodyText(Game& g);
void diagnosticsBodyText(Game& g);
// One column where the panel is too narrow for the tools' labels in two.
void testToolsPlacement(Game& g);

void testToolsDraw(const GuiFrame& f);
void diagnosticsDraw(const GuiFrame& f);
