// The start-up presentation and title menus' state: one copy, low enough that accounts and the
// session commands (which both open and close title menus) and the screens share it.
#pragma once
#include <cstdint>
#include <string>

// g.global's presentation fields. Phase 0 is the intro, 1 the title menus, 2 the screens past
// the title (a host's, a join's, a directory's).
struct StartupPresentationGlobals {
    int StartupPresentationPhase = 0;
    bool StartupVideoOpenAttempted = false;
    bool StartupVideoOpened = false;
    bool StartupVideoStarted = false;
    bool StartupVideoEnded = false;
    int64_t StartupVideoOpenMS = 0;
    int64_t StartupVideoPlayMS = 0;
    // The intro's opacity and volume, 0 to 1 (0 from the open).
    double StartupVideoFade = 0;
    bool StartupTitleMenuOpen = false;
    bool StartupTitleOptionsOpen = false;
    bool StartupNotificationSettingsOpen = false;
    bool StartupTitlePlayOpen = false;
    std::string StartupTitleResumeStatus;
    bool StartupDirectCreate = false;
    bool StartupHostModeEnabled = false;
    bool StartupTitleHierarchyActive = false;
    int StartupTitleSelection = 0;
};

// Leaves the intro and title for the screens past them (an unattended host's start).
inline void startupPresentationEnd(StartupPresentationGlobals& t) {
    t.StartupPresentationPhase = 2;
    t.StartupDirectCreate = false;
    t.StartupTitleHierarchyActive = false;
}
