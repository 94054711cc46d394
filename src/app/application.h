// The application object: start-up in order and the events of every frame.
#pragma once

struct Game;

// Creation: the text table first, then the controllers in their fixed order.
void scr_ApplicationCreate(Game& g);
// "Return to Main Menu": every object is destroyed and created again by the same start-up;
// the globals (the sign-in carried over, the settings' tables) and the platform stay. Runs
// at the end of the event whose command asked for it (Game::restartRequested).
void scr_ApplicationRestart(Game& g);
// One frame: begin-step, step, draw, then the asynchronous events that arrived.
void scr_ApplicationBeginStep(Game& g);
void scr_ApplicationStep(Game& g);
void scr_ApplicationDraw(Game& g);
void scr_ApplicationAsync(Game& g);
// The end-of-video event: the intro, still open in phase 0, ends at the next step.
void scr_ApplicationVideoEvent(Game& g);
// The program is closing: every connection is closed before the Game goes.
void scr_ApplicationGameEnd(Game& g);
// Dedicated and directory hosts draw nothing.
bool scr_ApplicationHeadless(Game& g);
