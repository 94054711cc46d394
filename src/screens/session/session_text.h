// The pre-game panels' shared text kit: heading, single lines and wrapped paragraphs, and the
// height a paragraph takes, which the layout keeps the buttons clear of.
#pragma once
#include <string>
#include <string_view>

struct Game;
struct GuiFrame;
class Drawing;

// A paragraph's lines advance by this many units.
inline constexpr double kSessionParagraphLine = 18;
// Panel-relative places shared by the layout and the drawing.
inline constexpr double kSessionHeadingY = 8;
inline constexpr double kSessionFirstLineY = 40;
inline constexpr double kSessionLineStep = 18;

// The height of the paragraph wrapped to the panel less 32 in the body font, 18 a line; one
// line where nothing measures.
double sessionParagraphHeight(Game& g, std::string_view text);

// The heading in the heading font, one line fitted to the panel.
void sessionHeading(const GuiFrame& f, std::string_view text);
// One line in the compact font at `y` below the panel top, fitted to the panel.
void sessionLine(const GuiFrame& f, double y, std::string_view text);
// A paragraph in the body font at `y` below the panel top, wrapped within the panel.
void sessionParagraph(const GuiFrame& f, double y, std::string_view text);
