/*
 * Ties three storage operations to names in the server-work table, each through a small adapter
 * that unpacks the work's arguments and hands back what the operation returns.
 */
#include "storage/storage_work.h"

#include "game.h"
#include "host/server_work.h"
#include "storage/data_root.h"
#include "storage/master_checkpoint_loader.h"
#include "storage/master_checkpoint_writer.h"

void registerStorageWork(Game& g) {
    scr_ServerWorkRegister(g, "scr_SaveLoadMaster",
                           serverWorkStarter([](Game& g, const WorkArgs& a) {
                               return scr_SaveLoadMaster(g, scr_ServerWorkArgText(a, 0, ""));
                           }));
    scr_ServerWorkRegister(g, "scr_SaveMaster", serverWorkStarter([](Game& g, const WorkArgs& a) {
                               return scr_SaveMaster(g, scr_ServerWorkArgText(a, 0, ""));
                           }));
    // Both arguments are read by position, with 0 as the fallback, so whoever queues this kind
    // must keep their order.
    scr_ServerWorkRegister(g, "scr_SaveBeginCampaign",
                           serverWorkStarter([](Game& g, const WorkArgs& a) {
                               return scr_SaveBeginCampaign(g, scr_ServerWorkArgNumber(a, 0, 0),
                                                            scr_ServerWorkArgNumber(a, 1, 0));
                           }));
}
