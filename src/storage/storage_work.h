// Registers campaign storage's resumable operations with the server-work kind table.
#pragma once

struct Game;

void registerStorageWork(Game& g);
