// The campaign probe against the largest stored campaign (10 x 10 sectors, 50 seats, 256 order
// rows each): how long one probe takes, since a directory runs it inside network events and the
// pairing panel runs it once per seat slot.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "bench_campaign.h"
#include "host/round_publication.h"
#include "host/turn_resolution.h"
#include "net/seat_ids.h"
#include "storage/campaign_probe.h"
#include "storage/data_root.h"

namespace {

struct ProbedCampaign {
    GapPlatform platform;
    Game g{platform};
    bool ok = false;

    ProbedCampaign() {
        obj_ServerController& s = g.ServerController;
        if (!benchCampaign10x10(g, platform.root() + "/saves", 50, 4242)) return;
        benchGrowTerritories(g, 50, 1);
        scr_SaveInit(g);
        s.NetworkMode = 1;
        s.DirectoryHostActive = true;
        s.DedicatedRenderDisabled = true;
        s.SessionPhase = 1;
        s.HostParticipates = false;
        s.HostPlayerSlot = -1;
        s.LocalPlayerID = 0;
        for (int p = 0; p < 50; ++p) {
            s.PlayerIdentityKindAR[size_t(p)] = 3;
            s.PlayerIdentityHighAR[size_t(p)] = uint32_t(7000 + p);
            s.PlayerIdentityLowAR[size_t(p)] = 0;
            scr_AssignOpaquePlayerID(g, p);
        }
        if (!scr_SaveBeginCampaign(g, 0, 0).run() || !scr_NetworkPublishRound(g, false).run())
            return;
        // A resolved round: its result rows and replay texts make the checkpoint full size.
        for (int p = 0; p < 50; ++p) {
            const std::vector<OrderRow> rows = benchAcceptableOrders(g, p);
            std::copy(rows.begin(), rows.end(),
                      s.NetworkOrderAR.begin() + std::ptrdiff_t(size_t(p) * kMaxOrderRows));
            s.OrderCountAR[size_t(p)] = int(rows.size());
            s.SubmittedAR[size_t(p)] = true;
        }
        ok = scr_NetworkResolveTurn(g).run() && g.WorldState.TurnNumber == 2;
    }
};

void BM_CampaignProbe(benchmark::State& state) {
    ProbedCampaign c;
    if (!c.ok) {
        state.SkipWithError("the campaign could not be stored");
        return;
    }
    obj_ServerController& s = c.g.ServerController;
    const size_t last = 49;
    bool found = true;
    for (auto _ : state) {
        found = found && scr_SaveProbeCampaign(c.g, s.CampaignIDHigh, s.CampaignIDLow, 3,
                                               s.PlayerIdentityHighAR[last], 0);
    }
    state.counters["found"] = found ? 1 : 0;
}
BENCHMARK(BM_CampaignProbe)->Unit(benchmark::kMillisecond);

}  // namespace
