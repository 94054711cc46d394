#include "host/client_seams.h"

#include "client/control_release.h"
#include "game.h"
#include "host/galaxy_startup.h"
#include "host/server_work.h"

void registerClientSeams(Game& g) {
    ClientSeams& seams = g.ClientController.Seams;
    seams.GalaxyStartupActive = [](Game& gg) { return scr_GalaxyStartupActive(gg); };
    seams.ServerWorldBusy = [](Game& gg) { return scr_ServerWorldBusy(gg); };
    seams.BeginLocalRelease = [](Game& gg, int playerId, uint32_t high, uint32_t low, int round,
                                 int kind, uint32_t identityHigh, uint32_t identityLow) {
        const WorkArgs args{double(playerId),   double(high), double(low),
                            double(round),      double(kind), double(identityHigh),
                            double(identityLow)};
        return scr_ServerWorkBegin(gg, "scr_ServerReleaseControl", args,
                                   ServerWorkPurpose::ReleaseLocal);
    };
    scr_ServerWorkRegisterFinish(g, ServerWorkPurpose::ReleaseLocal,
                                 [](Game& gg, ServerWorkJob&, bool accepted) {
                                     scr_ClientReleaseControlFinish(gg, accepted);
                                 });
}
