/*
 * Puts the mapper's state in ServerController into a fixed unavailable condition and answers every
 * request with false, so callers need no special case for a host without a mapper.
 */
#include "host/port_mapper.h"

#include "game.h"

bool scr_PortMapperInit(Game& g) {
    obj_ServerController& s = g.ServerController;
    // Every field is written, not just the flag, so calling this again also wipes whatever an
    // earlier session left.
    s.PortMapperAvailable = false;
    s.PortMapperNativeStatus = "native-helper-missing";
    s.PortMapperAPIVersion = 0;
    s.PortMapperDiscoveryState = 0;
    s.PortMapperPublicAddress.clear();
    s.PortMapperMappingState = 0;
    s.PortMapperMappingOwned = false;
    s.PortMapperMappingCleanupPending = false;
    s.PortMapperMappingExternalPort = 0;
    s.PortMapperMappingLeaseSeconds = 0;
    s.PortMapperMappingErrorCode = 0;
    s.PortMapperMappingRequested = false;
    s.PortMapperMappingRemovalRequested = false;
    // The one value not constant: the platform's running time in milliseconds at this call.
    s.PortMapperMappingLastVerifyMS = g.platform.clock().runMs();
    s.PortMapperMappingVerifyIntervalMS = 60000;
    s.PortMapperMappingRenewDueMS = 0;
    s.PortMapperMappingRequestedLeaseSeconds = 3600;
    s.PortMapperDiscoveryDetail.clear();
    s.PortMapperMappingDetail.clear();
    return false;
}

bool scr_PortMapperDiscover(Game&) {
    return false;
}

bool scr_PortMapperRequestMapping(Game&) {
    return false;
}

bool scr_PortMapperRequestRemoval(Game&) {
    return false;
}

void scr_PortMapperStep(Game&) {}
