// The master checkpoint writer: the whole campaign of the current round as save lines,
// replaced whole under the campaign's "Host/Turn<N>" folder.
#pragma once
#include <string>
#include <string_view>

#include "core/resumable.h"
#include "storage/master_checkpoint_format.h"

struct Game;

// Writes the checkpoint of the kind ("BeginningState" or "OrdersAddendum"). True when the
// final file holds the complete content; false with SaveLastError set, except when the host
// is not hosting, storage is not ready, no campaign is open or the kind is unknown.
Resumable<bool> scr_SaveMaster(Game& g, std::string kind);
