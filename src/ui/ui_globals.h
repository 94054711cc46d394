// The program-wide variables of the GUI: font handles and the start-up presentation's state.
#pragma once
#include <cstdint>
#include <string>

// Font handles of the seven roles; negative when no font could be loaded (or none yet).
struct UiFontGlobals {
    int UIFontCompact = -1;
    int UIFontBody = -1;
    int UIFontControl = -1;
    int UIFontControlLarge = -1;
    int UIFontHeading = -1;
    int UIFontPrompt = -1;
    int UIFontInformation = -1;
    int UIFontCompactBase = -1;
    int UIFontBodyBase = -1;
    int UIFontHeadingBase = -1;
    int UIFontPromptBase = -1;
    int UIFontInformationBase = -1;
    // The text size the current text fonts were loaded for.
    int UIFontTextSize = 0;
    // False until the fonts were loaded once; the role lookup then gives no font.
    bool UIFontsSet = false;
};

// Set by the application's start-up; the intro video and the title menus own them later.
struct StartupPresentationGlobals {
    int StartupPresentationPhase = 0;
    bool StartupVideoOpenAttempted = false;
    bool StartupVideoOpened = false;
    bool StartupVideoStarted = false;
    bool StartupVideoEnded = false;
    int64_t StartupVideoOpenMS = 0;
    int64_t StartupVideoPlayMS = 0;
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
