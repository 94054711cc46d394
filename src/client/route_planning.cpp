/*
 * Finds routes with the fewest stars by breadth-first search and stores, checks, reads back and
 * merges them. A FlatRoutes graph is built from the link lists and given to searchRoute, once for
 * a single route or once for a whole batch of order rows. Star ids start at 1 in arguments, rows
 * and results, but the graph and the search count from 0. Route vectors carry their length in the
 * first element, so [0] stands for no route.
 */
#include "client/route_planning.h"

#include <algorithm>
#include <cmath>

#include "game.h"

namespace {

bool mayEnter(int mode, int owner, int ownerId, bool destination) {
    switch (mode) {
        case RouteMode::Own:
        case RouteMode::OwnReversed:
            return owner == ownerId;
        case RouteMode::Combat:
            // Owner 0 is an unowned star. Another player's star may be entered only as the
            // destination, so a combat route never passes through one.
            return destination || owner == ownerId || owner == 0;
        default:
            return true;
    }
}

// An index outside the list reads as 0, so a star missing from a short owner list counts as
// unowned.
int at(const std::vector<int>& v, int i) {
    return i >= 0 && size_t(i) < v.size() ? v[size_t(i)] : 0;
}

}  // namespace

namespace {

// The route graph flattened once for a run of searches: star i's neighbours are
// next[first[i] .. first[i + 1]), in route-list order.
struct FlatRoutes {
    int count = 0;
    // Holds count + 1 offsets. If star 0 links to 1 and 2 and star 1 links to 0, `first` begins 0,
    // 2, 3 and `next` is 1, 2, 0.
    std::vector<int> first;
    std::vector<int> next;
    // Borrowed, not copied: the owner list must outlive the graph.
    const std::vector<int>* owners = nullptr;

    FlatRoutes(int stars, const std::vector<int>& linkCounts,
               const std::vector<std::vector<int>>& links, const std::vector<int>& ownersAR)
        : count(std::max(0, stars)), owners(&ownersAR) {
        first.assign(size_t(count) + 1, 0);
        const size_t rows = std::min(links.size(), linkCounts.size());
        for (int i = 0; i < count; ++i) {
            if (size_t(i) < rows) {
                const std::vector<int>& list = links[size_t(i)];
                const int n = std::clamp(linkCounts[size_t(i)], 0, int(list.size()));
                // Links to stars outside the graph are dropped here, which lets the search index
                // its arrays by neighbour without a check.
                for (int k = 0; k < n; ++k)
                    if (list[size_t(k)] >= 0 && list[size_t(k)] < count)
                        next.push_back(list[size_t(k)]);
            }
            // Written even for a star without a link row, so that its range is empty and the next
            // star's range starts in the right place.
            first[size_t(i) + 1] = int(next.size());
        }
    }
};

std::vector<int> searchRoute(const FlatRoutes& graph, int ownerId, int sourceId, int targetId,
                             int mode) {
    const int count = graph.count;
    if (sourceId < 1 || sourceId > count || targetId < 1 || targetId > count) return {0};
    const int source = sourceId - 1;
    const int target = targetId - 1;
    const std::vector<int>& owners = *graph.owners;
    // Fails early, since these modes could never enter a target the mover does not own. The owner
    // of the source is not tested.
    if ((mode == RouteMode::Own || mode == RouteMode::OwnReversed) && at(owners, target) != ownerId)
        return {0};
    // Scratch kept between searches: a star is reached in this search when its stamp is the
    // search's, so nothing is cleared per call.
    thread_local std::vector<uint32_t> stamp;
    thread_local std::vector<int> previous;
    thread_local std::vector<int> queue;
    thread_local uint32_t search = 0;
    // The arrays only grow; a smaller graph uses the front part of them.
    if (stamp.size() < size_t(count)) {
        stamp.assign(size_t(count), 0);
        previous.assign(size_t(count), 0);
        queue.assign(size_t(count), 0);
    }
    // When the counter wraps to 0, old stamps could match new search numbers, so they are cleared
    // and counting restarts at 1, leaving 0 to mean never reached.
    if (++search == 0) {
        std::fill(stamp.begin(), stamp.end(), 0);
        search = 1;
    }
    const uint32_t now = search;
    uint32_t* seen = stamp.data();
    int* from = previous.data();
    int* fifo = queue.data();
    const int* begin = graph.first.data();
    const int* links = graph.next.data();
    const int* ownerAt = owners.data();
    const int owned = int(owners.size());
    const bool reversed = mode == RouteMode::OwnReversed;
    // The source counts as reached from the start. If it is also the target, the loop does not run
    // and the route is just that one star.
    seen[source] = now;
    from[source] = source;
    fifo[0] = source;
    int tail = 1;
    // Stars are taken in order of distance, so the first time the target is reached gives a
    // shortest route, and the search can stop there.
    for (int head = 0; head < tail && seen[target] != now; ++head) {
        const int star = fifo[head];
        const int lo = begin[star];
        const int hi = begin[star + 1];
        for (int k = 0; k < hi - lo; ++k) {
            // The order of neighbours decides which of several equally short routes is found; the
            // reversed mode can therefore pick another one.
            const int next = links[reversed ? hi - 1 - k : lo + k];
            if (seen[next] == now) continue;
            const int owner = next < owned ? ownerAt[next] : 0;
            if (!mayEnter(mode, owner, ownerId, next == target)) continue;
            seen[next] = now;
            from[next] = star;
            // A star is stamped when it is queued, so it enters at most once and `count` places
            // are enough.
            fifo[tail++] = next;
        }
    }
    if (seen[target] != now) return {0};
    // The length counts stars, not steps, with both ends included: going from 4 through 7 to 2
    // gives [3, 4, 7, 2].
    int length = 1;
    for (int star = target; star != source; star = from[star]) ++length;
    std::vector<int> route(size_t(length) + 1);
    route[0] = length;
    // The `from` links lead back from the target, so the slots are filled from last to first.
    int slot = length;
    for (int star = target;; star = from[star]) {
        route[size_t(slot--)] = star + 1;
        if (star == source) break;
    }
    return route;
}

}  // namespace

std::vector<int> scr_FindMoveRoute(int ownerId, int sourceId, int targetId, int count,
                                   const std::vector<int>& linkCounts,
                                   const std::vector<std::vector<int>>& links,
                                   const std::vector<int>& owners, const std::vector<int>& units,
                                   int mode) {
    (void)units;
    // Tested before the graph is built, to spare the work for ids that cannot have a route.
    if (sourceId < 1 || sourceId > count || targetId < 1 || targetId > count) return {0};
    return searchRoute(FlatRoutes(count, linkCounts, links, owners), ownerId, sourceId, targetId,
                       mode);
}

void scr_PlanMoveBatch(Game& g, OrderRow* rows, int count, int mode) {
    const obj_ClientController& c = g.ClientController;
    const int local = c.LocalPlayerID;
    int use = mode;
    // Only a combat move of the local player's race changes mode here; other modes are used as
    // given.
    if (mode == RouteMode::Combat && local >= 1 &&
        at(c.PlayerRaceIDAR, local - 1) == kInterdimensionalRaceID)
        use = RouteMode::Interdimension;
    if (count < 1) return;
    const FlatRoutes graph(c.StarCount, c.ConnectionCountAR, c.ConnectionAR, c.StarOwnerAR);
    for (int r = 0; r < count; ++r) {
        OrderRow& row = rows[r];
        const std::vector<int> route =
            searchRoute(graph, local, int(row[kOrderSource]), int(row[kOrderDestination]), use);
        // Without a route this is 0 and the loop below clears the stars. A route too long for the
        // row keeps its true count but only its first stars, which scr_PlannedMoveRouteComplete
        // then refuses.
        row[kOrderRouteCount] = uint32_t(route[0]);
        for (int k = 0; k < kMaxRouteNodes; ++k)
            row[size_t(kOrderRouteFirst + k)] = k < route[0] ? uint32_t(route[size_t(k) + 1]) : 0;
    }
}

OrderRow clientPlanMove(Game& g, int sourceId, int targetId, int quantity, int mode) {
    OrderRow row{};
    // Negative input becomes 0, which is no star id, so such a row comes back without a route.
    row[kOrderSource] = uint32_t(std::max(0, sourceId));
    row[kOrderDestination] = uint32_t(std::max(0, targetId));
    row[kOrderQuantity] = uint32_t(std::max(0, quantity));
    scr_PlanMoveBatch(g, &row, 1, mode);
    return row;
}

bool scr_PlannedMoveRouteComplete(const OrderRow* rows, int row) {
    if (rows == nullptr || row < 0) return false;
    const OrderRow& r = rows[row];
    const uint32_t n = r[kOrderRouteCount];
    // A count of 1 means that source and destination are the same star, which is not a move.
    if (n < 2 || n > uint32_t(kMaxRouteNodes)) return false;
    if (r[kOrderRouteFirst] != r[kOrderSource]) return false;
    // The stars start at field 4, so the last of n is in field n + 3: field 5 for a route of two.
    if (r[size_t(n) + 3] != r[kOrderDestination]) return false;
    for (uint32_t k = 0; k < n; ++k)
        if (r[size_t(kOrderRouteFirst) + k] < 1) return false;
    return true;
}

// Routes are merged one after another, each by its longest common subsequence with the columns so
// far, so their order can affect the result.
std::vector<int> scr_AlignCombatRoutes(const std::vector<std::vector<int>>& routes, int count) {
    std::vector<int> columns;
    const int total = std::clamp(count, 0, int(routes.size()));
    std::vector<int> table;
    for (int i = 0; i < total; ++i) {
        const std::vector<int>& route = routes[size_t(i)];
        if (route.empty()) continue;
        // A stated length greater than the vector holds is cut to what is there.
        const size_t n = std::min(size_t(std::max(0, route[0])), route.size() - 1);
        const int* r = route.data() + 1;
        const size_t len = columns.size();
        const size_t width = n + 1;
        // Cell (a, b) is the longest match between the columns from a on and the route from b on.
        // The extra last row and column stay 0, so the backward fill needs no edge cases.
        table.assign((len + 1) * width, 0);
        auto t = [&](size_t a, size_t b) -> int& { return table[a * width + b]; };
        for (size_t a = len; a-- > 0;)
            for (size_t b = n; b-- > 0;)
                t(a, b) =
                    columns[a] == r[b] ? 1 + t(a + 1, b + 1) : std::max(t(a + 1, b), t(a, b + 1));
        std::vector<int> merged;
        merged.reserve(len + n);
        size_t a = 0, b = 0;
        while (a < len || b < n) {
            if (a < len && b < n && columns[a] == r[b]) {
                merged.push_back(columns[a]);
                ++a;
                ++b;
            } else if (a < len && (b >= n || t(a + 1, b) >= t(a, b + 1))) {
                // On a tie the existing column goes first: columns 1, 2, 4 and route 1, 3, 4 give
                // 1, 2, 3, 4. Routes that cross can repeat a star: 1, 2 with 2, 1 gives 1, 2, 1.
                merged.push_back(columns[a++]);
            } else {
                merged.push_back(r[b++]);
            }
        }
        columns = std::move(merged);
    }
    std::vector<int> out{int(columns.size())};
    out.insert(out.end(), columns.begin(), columns.end());
    return out;
}

std::vector<int> clientRowRoute(const OrderRow& row, int starCount) {
    // A count of 0 still reads two fields and one of 20 reads 16; the test on each id below
    // decides what is kept.
    const int n = int(std::clamp<uint32_t>(row[kOrderRouteCount], 2, kMaxRouteNodes));
    std::vector<int> out{0};
    for (int k = 0; k < n; ++k) {
        const uint32_t id = row[size_t(kOrderRouteFirst + k)];
        if (id < 1 || id > uint32_t(std::max(0, starCount))) break;
        out.push_back(int(id));
    }
    // The length is taken from the stars kept, not from the row's count, so the two cannot
    // disagree.
    out[0] = int(out.size()) - 1;
    if (out[0] == 0) return {0};
    return out;
}
