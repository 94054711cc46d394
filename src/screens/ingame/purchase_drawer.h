// The purchase drawer: its layout keeps the payment mode within what the seat may use; its
// rows (reader kind 5) and era button are rebuilt from the client's state at every geometry
// pass of the reader, which draws and hit-tests them.
#pragma once

struct Game;

void purchaseDrawerLayout(Game& g);

// Kind 5's title and rows: the ship rows (each marking its ship type row for the row
// controls) or the structure rows of the selected star, or the one notice why there are none.
void scr_PurchaseDrawerContent(Game& g);

// Sets ReaderEraLabel and ReaderEraCommand: the next Era with its price, or why there is none;
// the command is "Disabled" whenever the button must not run.
void scr_PurchaseDrawerEraButton(Game& g);
