#include "screens/map/map_layers.h"

namespace {

// Filled as the star, orbit, territory and turn replay screens arrive.
const MapLayerSlots kSlots{};

}  // namespace

const MapLayerSlots& mapLayerSlots() {
    return kSlots;
}
