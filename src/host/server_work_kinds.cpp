// Registers the resumable operations of every subsystem with a new Game's kind table.
#include "game.h"
#include "host/galaxy_startup.h"
#include "host/new_campaign.h"
#include "host/order_acceptance.h"
#include "host/player_resolution.h"
#include "host/round_publication.h"
#include "host/server_work.h"
#include "host/snapshot_writer.h"
#include "host/turn_resolution.h"
#include "sim/fleet_battle.h"
#include "sim/intel.h"
#include "storage/seat_files.h"
#include "storage/storage_work.h"

void scr_ServerWorkRegisterAll(Game& g) {
    registerIntelWork(g);
    registerBattleWork(g);
    registerNewCampaignWork(g);
    registerOrdersWork(g);
    registerStorageWork(g);
    registerSnapshotWork(g);
    registerSeatFilesWork(g);
    registerOrderAcceptanceWork(g);
    registerTurnResolutionWork(g);
    registerRoundPublicationWork(g);
    registerGalaxyStartupWork(g);
}
