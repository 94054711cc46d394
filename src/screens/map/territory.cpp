/*
 * Colours the map by nearest star: each site's cell is the world rectangle cut down by the halfway
 * lines to its neighbours, then turned into triangles. scr_TerritoryDraw runs the steps in a fixed
 * order: scr_TerritorySync matches the sites with the galaxy, scr_TerritoryView picks the cells
 * the view needs, missing cells are computed within a time budget, and scr_TerritoryMesh builds
 * the vertex list. All state lives in one TerritoryCacheRecord, where `cells` runs parallel to
 * `sites` and the index lists point into both. Finished cells outlive panning and recolouring, but
 * any change to the sites drops them.
 */
#include "screens/map/territory.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game.h"

namespace {

constexpr double kSector = 1280;

// Number of star indexes every array the sites are read from covers.
int starLimit(const obj_ClientController& c) {
    size_t n = size_t(std::max(0, c.StarCount));
    // The intel and owner arrays are left out because scr_TerritoryStyle checks their sizes
    // itself.
    n = std::min({n, c.StarIDAR.size(), c.StarKnownAR.size(), c.StarXAR.size(), c.StarYAR.size()});
    return int(n);
}

// A star without a finite position owns no point of the world; as a site it would empty every
// cell it is compared with, and its exact comparison would rebuild the sites every frame.
bool isSite(const obj_ClientController& c, int s) {
    return c.StarKnownAR[size_t(s)] && std::isfinite(c.StarXAR[size_t(s)]) &&
           std::isfinite(c.StarYAR[size_t(s)]);
}

// floor(v / size) clamped to 0 .. count - 1, clamped before the conversion so that no value
// can overflow it.
int bucketOf(double v, double size, int count) {
    const double b = std::floor(v / size);
    // Written as a negation so that NaN lands in bucket 0 along with negative values.
    if (!(b > 0)) return 0;
    if (b >= double(count - 1)) return count - 1;
    return int(b);
}

// Distances stay squared throughout, as does `r2` of a cell, which spares a root per comparison.
double distance2(double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    return dx * dx + dy * dy;
}

bool finitePolygon(const TerritoryPolygon& p) {
    for (const TerritoryPoint& q : p)
        if (!std::isfinite(q.x) || !std::isfinite(q.y)) return false;
    return true;
}

// The view snapped outward to whole sectors and clamped to the world; a side that is not a
// number falls on the world's edge.
TerritoryRect snapView(const TerritoryRect& v, double width, double height) {
    auto low = [](double x) {
        // A view from 1500 to 3000 becomes 1280 to 3840, or ends at the world's edge if that is
        // nearer. Small pans therefore give the same rectangle and cause no new mesh.
        const double s = std::floor(x / kSector) * kSector;
        return std::isfinite(s) ? std::max(0.0, s) : 0.0;
    };
    auto high = [](double x, double edge) {
        const double s = std::ceil(x / kSector) * kSector;
        return std::isnan(s) ? edge : std::min(edge, s);
    };
    TerritoryRect r;
    r.left = low(v.left);
    r.top = low(v.top);
    r.right = high(v.right, width);
    r.bottom = high(v.bottom, height);
    return r;
}

}  // namespace

int scr_TerritoryStyle(const Game& g, int star) {
    const obj_ClientController& c = g.ClientController;
    // Without intel the style is 0 whatever the owner array holds, so colours do not give away an
    // unseen owner.
    if (star < 0 || size_t(star) >= c.StarIntelAR.size() || !c.StarIntelAR[size_t(star)]) return 0;
    const int owner = size_t(star) < c.StarOwnerAR.size() ? c.StarOwnerAR[size_t(star)] : 0;
    if (owner == 0) return 3;
    if (c.LocalPlayerID > 0 && owner == c.LocalPlayerID) return 1;
    return 2;
}

Rgb scr_TerritoryColor(int style) {
    switch (style) {
        case 1:
            return {0x23, 0x67, 0xDC};
        case 2:
            return {0xD2, 0x37, 0x41};
        case 3:
            return {0x26, 0x99, 0x5A};
        default:
            return {0x6E, 0x77, 0x84};
    }
}

void scr_TerritoryFree(Game& g) {
    g.ClientController.TerritoryCache.reset();
}

int territoryGeneration(const Game& g) {
    const auto& cache = g.ClientController.TerritoryCache;
    // The counter rises each time the sites are rebuilt. It belongs to the record, so it starts
    // afresh when the slot is emptied.
    return cache ? cache->generation : -1;
}

TerritoryCacheRecord& scr_TerritorySync(const Game& g, std::optional<TerritoryCacheRecord>& slot,
                                        double width, double height) {
    const obj_ClientController& c = g.ClientController;
    // A record serves one campaign, viewer and world size. Cells are clipped to the world and
    // styles depend on the viewer, so a difference in any of these starts from an empty record.
    if (!slot || slot->high != c.CampaignIDHigh || slot->low != c.CampaignIDLow ||
        slot->viewer != c.LocalPlayerID || slot->width != width || slot->height != height) {
        slot.reset();
        TerritoryCacheRecord& fresh = slot.emplace();
        fresh.high = c.CampaignIDHigh;
        fresh.low = c.CampaignIDLow;
        fresh.viewer = c.LocalPlayerID;
        fresh.width = width;
        fresh.height = height;
    }
    TerritoryCacheRecord& cache = *slot;

    // Styles alone may change while every site stays: that only recolours.
    const int n = starLimit(c);
    // k walks the cached sites in step with the stars. Both passes skip the same stars in the same
    // order, so the first difference in id or position means that the lists no longer match.
    size_t k = 0;
    bool changed = false;
    for (int s = 0; s < n; ++s) {
        if (!isSite(c, s)) continue;
        if (k >= cache.sites.size()) {
            changed = true;
            break;
        }
        TerritorySite& site = cache.sites[k];
        if (site.id != c.StarIDAR[size_t(s)] || site.x != c.StarXAR[size_t(s)] ||
            site.y != c.StarYAR[size_t(s)]) {
            changed = true;
            break;
        }
        const int style = scr_TerritoryStyle(g, s);
        if (style != site.style) {
            site.style = style;
            // `dirty` asks for a full mesh once the view's cells are ready, `style_dirty` for an
            // immediate recolouring of the present one.
            cache.dirty = true;
            cache.style_dirty = true;
        }
        ++k;
    }
    // Cached sites left over mean that a star at the end of the list is gone.
    if (!changed && k < cache.sites.size()) changed = true;
    if (!changed) return cache;

    // The old triangles show cells of the old sites, so they go too and nothing is drawn until the
    // new cells are ready.
    cache.buffer.reset();
    cache.sites.clear();
    for (int s = 0; s < n; ++s) {
        if (!isSite(c, s)) continue;
        cache.sites.push_back({c.StarIDAR[size_t(s)], c.StarXAR[size_t(s)], c.StarYAR[size_t(s)],
                               scr_TerritoryStyle(g, s)});
    }
    ++cache.generation;
    cache.spatial = scr_TerritorySpatial(cache.sites, width, height);
    // One empty slot per site; an empty slot means not computed yet.
    cache.cells.assign(cache.sites.size(), std::nullopt);
    cache.view.reset();
    cache.draw_indices.clear();
    cache.queue.clear();
    cache.queue_cursor = 0;
    cache.mesh_indices.clear();
    cache.mesh_view.reset();
    // Clearing the view above makes the next scr_TerritoryView call refill the index lists even if
    // the camera has not moved.
    cache.dirty = true;
    cache.ready = false;
    cache.style_dirty = false;
    return cache;
}

void scr_TerritoryView(TerritoryCacheRecord& cache, double width, double height,
                       const TerritoryRect& view) {
    const TerritoryRect r = snapView(view, width, height);
    if (cache.view && *cache.view == r) return;
    cache.view = r;
    cache.queue.clear();
    cache.draw_indices.clear();
    cache.queue_cursor = 0;
    cache.dirty = true;
    cache.cells.resize(cache.sites.size());

    // A view wholly outside the world shows no territory.
    if (r.right >= r.left && r.bottom >= r.top && !cache.sites.empty()) {
        const double cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        const double diagonal = std::hypot(r.right - r.left, r.bottom - r.top);
        // The true nearest distance: a fixed starting bound would drop every site when all
        // of them lie beyond it, far outside the world.
        double m = std::numeric_limits<double>::infinity();
        for (const TerritorySite& s : cache.sites) m = std::min(m, distance2(cx, cy, s.x, s.y));
        // No point of the view is further than half the diagonal from its centre, so its nearest
        // site is at most sqrt(m) plus one diagonal from the centre. Sites beyond that own nothing
        // in view. With the nearest at 500 and a diagonal of 2000, sites up to 2500 away are kept.
        const double reach = std::sqrt(m) + diagonal;
        const double bound = reach * reach;
        for (size_t i = 0; i < cache.sites.size(); ++i) {
            const TerritorySite& s = cache.sites[i];
            if (!(distance2(cx, cy, s.x, s.y) <= bound)) continue;
            cache.draw_indices.push_back(int(i));
            // Cells computed for an earlier view are reused, so only the missing ones are queued.
            if (!cache.cells[i]) cache.queue.push_back(int(i));
        }
    }
    cache.ready = cache.queue.empty();
}

TerritorySpatial scr_TerritorySpatial(const std::vector<TerritorySite>& sites, double width,
                                      double height) {
    TerritorySpatial grid;
    const double longest = std::max(width, height);
    // About one site per bucket on average: 10 sites give k = 4, and a world of 8000 by 4000 gets
    // buckets of 2000 in 4 columns and 2 rows.
    const double k = std::max(1.0, std::ceil(std::sqrt(double(sites.size()))));
    if (longest > 0 && std::isfinite(longest)) {
        grid.size = longest / k;
        // width x k / longest is width / size without the rounding that would add an empty
        // column to a square world; the clamp keeps any input convertible.
        auto count = [&](double side) {
            const double c = std::ceil(side * k / longest);
            return c >= 1 ? int(std::min(c, k + 1)) : 1;
        };
        grid.columns = count(width);
        grid.rows = count(height);
    }
    grid.bins.assign(size_t(grid.columns) * size_t(grid.rows), {});
    for (size_t i = 0; i < sites.size(); ++i) {
        // Sites outside the world go into the buckets at its edge, so none is lost to the search.
        const int cx = bucketOf(sites[i].x, grid.size, grid.columns);
        const int cy = bucketOf(sites[i].y, grid.size, grid.rows);
        grid.bins[size_t(cy) * size_t(grid.columns) + size_t(cx)].push_back(int(i));
    }
    return grid;
}

double scr_TerritoryRadius(const TerritoryPolygon& polygon, double x, double y) {
    double r2 = 0;
    for (const TerritoryPoint& p : polygon) r2 = std::max(r2, distance2(x, y, p.x, p.y));
    return r2;
}

TerritoryPolygon scr_TerritoryClip(const TerritoryPolygon& polygon, double ax, double ay, double bx,
                                   double by) {
    TerritoryPolygon out;
    if (polygon.empty()) return out;
    const double dx = bx - ax, dy = by - ay;
    const double half = (dx * dx + dy * dy) / 2;
    // Negative on a's side of the halfway line, zero on it, positive on b's side. For a = (0, 0)
    // and b = (10, 0), a point at x = 4 gives -10 and one at x = 8 gives 30, so their edge is cut
    // at t = 0.25, which is x = 5.
    auto f = [&](const TerritoryPoint& p) { return (p.x - ax) * dx + (p.y - ay) * dy - half; };
    out.reserve(polygon.size() + 1);
    // Starting from the last point handles the closing edge like the others.
    TerritoryPoint prev = polygon.back();
    double fPrev = f(prev);
    for (const TerritoryPoint& v : polygon) {
        const double fv = f(v);
        const bool inPrev = fPrev <= 0, inV = fv <= 0;
        if (inPrev != inV) {
            // The two values lie on different sides of the test, so their difference cannot be
            // zero.
            const double t = fPrev / (fPrev - fv);
            out.push_back({prev.x + (v.x - prev.x) * t, prev.y + (v.y - prev.y) * t});
        }
        // The crossing goes in before the point itself, which keeps the outline in order.
        if (inV) out.push_back(v);
        prev = v;
        fPrev = fv;
    }
    return out;
}

// Returns false once the cell has nothing left, which lets scr_TerritoryCell stop at once. Indexes
// out of range and the site itself cut nothing.
bool scr_TerritoryCut(const std::vector<TerritorySite>& sites, int i, int j,
                      TerritoryCellState& cell) {
    if (j == i || i < 0 || j < 0 || size_t(i) >= sites.size() || size_t(j) >= sites.size())
        return true;
    const TerritorySite& a = sites[size_t(i)];
    const TerritorySite& b = sites[size_t(j)];
    const double d2 = distance2(a.x, a.y, b.x, b.y);
    // Two sites at one point have no halfway line, so a rule has to pick the owner; equal ids fall
    // back to the lower index.
    if (d2 == 0) {
        // Of stars at one position the lowest star id takes the whole cell.
        if (b.id < a.id || (b.id == a.id && j < i)) {
            cell.polygon.clear();
            cell.r2 = 0;
            return false;
        }
        return true;
    }
    // The halfway line lies at half the distance to b. If that exceeds the cell's radius, it
    // misses the cell: with a radius of 10, a site 21 away gives 441 > 400 and is skipped.
    if (d2 > 4 * cell.r2) return true;
    cell.polygon = scr_TerritoryClip(cell.polygon, a.x, a.y, b.x, b.y);
    if (cell.polygon.empty()) {
        cell.r2 = 0;
        return false;
    }
    // The radius shrinks with each cut, so later sites are dismissed sooner.
    cell.r2 = scr_TerritoryRadius(cell.polygon, a.x, a.y);
    return true;
}

TerritoryPolygon scr_TerritoryCell(const std::vector<TerritorySite>& sites, int i, double width,
                                   double height, const TerritorySpatial& grid) {
    if (i < 0 || size_t(i) >= sites.size()) return {};
    const TerritorySite& site = sites[size_t(i)];
    TerritoryCellState cell;
    cell.polygon = {{0, 0}, {width, 0}, {width, height}, {0, height}};
    cell.r2 = scr_TerritoryRadius(cell.polygon, site.x, site.y);

    const int columns = std::max(1, grid.columns), rows = std::max(1, grid.rows);
    const int cx = bucketOf(site.x, grid.size, columns);
    const int cy = bucketOf(site.y, grid.size, rows);
    auto visit = [&](int x, int y) {
        const size_t b = size_t(y) * size_t(columns) + size_t(x);
        if (b >= grid.bins.size()) return true;
        for (int j : grid.bins[b])
            if (!scr_TerritoryCut(sites, i, j, cell)) return false;
        return true;
    };
    // Enough rings to reach the far side of the grid from any bucket.
    const int rings = std::max(columns, rows) - 1;
    for (int r = 0; r <= rings; ++r) {
        // The ring's buckets row by row from the top, left to right.
        for (int y = std::max(0, cy - r); y <= std::min(rows - 1, cy + r); ++y) {
            if (y == cy - r || y == cy + r) {
                for (int x = std::max(0, cx - r); x <= std::min(columns - 1, cx + r); ++x)
                    if (!visit(x, y)) return {};
            } else {
                if (cx - r >= 0 && !visit(cx - r, y)) return {};
                if (cx + r <= columns - 1 && !visit(cx + r, y)) return {};
            }
        }
        // Nearest unvisited bucket; past twice the cell's radius no site can cut it.
        double reach = 4 * (width + height);
        if (cx - r > 0) reach = std::min(reach, site.x - (cx - r) * grid.size);
        if (cx + r < columns - 1) reach = std::min(reach, (cx + r + 1) * grid.size - site.x);
        if (cy - r > 0) reach = std::min(reach, site.y - (cy - r) * grid.size);
        if (cy + r < rows - 1) reach = std::min(reach, (cy + r + 1) * grid.size - site.y);
        if (reach * reach > 4 * cell.r2) break;
    }
    // A member of a local is not moved on return by itself, so the move avoids copying the points.
    return std::move(cell.polygon);
}

void scr_TerritoryMesh(TerritoryCacheRecord& cache, const std::vector<int>& indices,
                       const TerritoryRect& view, bool record) {
    std::vector<Vertex> out;
    if (cache.buffer) {
        // Takes the old list over for its memory, so a rebuild need not allocate again.
        out = std::move(*cache.buffer);
        out.clear();
    }
    for (int idx : indices) {
        if (idx < 0 || size_t(idx) >= cache.cells.size() || !cache.cells[size_t(idx)]) continue;
        // Each pair of points one unit either side of an edge keeps the view's side of it.
        TerritoryPolygon p = *cache.cells[size_t(idx)];
        p = scr_TerritoryClip(p, view.left + 1, 0, view.left - 1, 0);
        p = scr_TerritoryClip(p, view.right - 1, 0, view.right + 1, 0);
        p = scr_TerritoryClip(p, 0, view.top + 1, 0, view.top - 1);
        p = scr_TerritoryClip(p, 0, view.bottom - 1, 0, view.bottom + 1);
        // Cells clipped away by the view and cells with unusable coordinates add no triangles.
        if (p.size() < 3 || !finitePolygon(p)) continue;
        const size_t site = size_t(idx);
        const Rgb colour =
            scr_TerritoryColor(site < cache.sites.size() ? cache.sites[site].style : 0);
        // The cells are convex, so a fan from the first point covers them: five points give three
        // triangles.
        for (size_t k = 1; k + 1 < p.size(); ++k) {
            for (const TerritoryPoint& q : {p[0], p[k], p[k + 1]})
                out.push_back({q.x, q.y, colour, kTerritoryAlpha});
        }
    }
    cache.buffer = std::move(out);
    // A recolouring leaves these fields alone: `dirty` must stay set for the full mesh to follow,
    // and the arguments then refer to the recorded list and view themselves.
    if (record) {
        cache.dirty = false;
        cache.mesh_indices = indices;
        cache.mesh_view = view;
    }
}

void scr_TerritoryDraw(const Game& g, Drawing& d, std::optional<TerritoryCacheRecord>& slot,
                       double worldWidth, double worldHeight, double left, double top, double right,
                       double bottom) {
    if (g.ClientController.SessionPhase != 1) return;
    if (!(worldWidth > 0 && worldHeight > 0) || !std::isfinite(worldWidth) ||
        !std::isfinite(worldHeight))
        return;
    // This must precede scr_TerritoryView, which works on the site list and relies on the view
    // having been cleared after a rebuild.
    TerritoryCacheRecord& cache = scr_TerritorySync(g, slot, worldWidth, worldHeight);
    if (cache.sites.empty()) return;
    scr_TerritoryView(cache, worldWidth, worldHeight, {left, top, right, bottom});

    // New colours show at once, on the cells the list was last built from.
    if (cache.style_dirty && cache.buffer && cache.mesh_view) {
        scr_TerritoryMesh(cache, cache.mesh_indices, *cache.mesh_view, false);
    }
    // Cleared even when there was nothing to recolour, because `dirty` still leads to a mesh with
    // the new styles.
    cache.style_dirty = false;

    // The deadline is tested after each cell, so a frame with work computes at least one.
    if (cache.queue_cursor < cache.queue.size()) {
        Clock& clock = g.platform.clock();
        const int64_t deadline = clock.timerUs() + kTerritoryBudgetUs;
        do {
            const int i = cache.queue[cache.queue_cursor];
            // An empty result is stored as well, so a star that owns nothing is not queued again.
            cache.cells[size_t(i)] =
                scr_TerritoryCell(cache.sites, i, worldWidth, worldHeight, cache.spatial);
            ++cache.queue_cursor;
        } while (cache.queue_cursor < cache.queue.size() && clock.timerUs() < deadline);
    }
    if (cache.queue_cursor >= cache.queue.size()) cache.ready = true;
    // The mesh waits for every queued cell. Until then the previous list, if there is one, stays
    // on screen, so no half-filled view appears.
    if (cache.ready && cache.dirty && cache.view) {
        scr_TerritoryMesh(cache, cache.draw_indices, *cache.view, true);
    }

    if (!cache.buffer || cache.buffer->empty()) return;
    // The vertices carry their own colour and opacity, so the drawing is set to neutral values and
    // the caller's are put back afterwards.
    const double alpha = d.alpha();
    const Rgb colour = d.colour();
    d.setAlpha(1);
    d.setColour({255, 255, 255});
    d.drawVertices(*cache.buffer, BlendMode::Normal);
    d.setAlpha(alpha);
    d.setColour(colour);
}
