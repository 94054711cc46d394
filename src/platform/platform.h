// The platform a Game runs on: the back end's services gathered in one object.
#pragma once
#include <memory>

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/device_keys.h"
#include "platform/drawing.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/http.h"
#include "platform/input.h"
#include "platform/logger.h"
#include "platform/random.h"
#include "platform/sockets.h"
#include "platform/video.h"

class Platform {
  public:
    virtual ~Platform() = default;
    virtual Clock& clock() = 0;
    virtual FileSystem& files() = 0;
    virtual Environment& env() = 0;
    virtual Logger& log() = 0;
    // Message-boundary TCP; a back end without networking keeps the default, which fails.
    virtual Sockets& sockets() { return noSockets_; }
    // Asynchronous HTTP (the account service); a back end without it keeps the default.
    virtual Http& http() { return noHttp_; }
    // The runtime's generator with a settable seed (the combat deck, new campaign draws).
    RuntimeRandom random;
    // The data root: QUORVANE_DATA_ROOT when set, else the back end's default folder.
    // Ini files opened by a bare file name live here too (see settingsPath).
    virtual std::string dataRoot() = 0;
    std::string settingsPath(const std::string& bareName) { return pathJoin(dataRoot(), bareName); }
    // This device's key service; the desktop one keeps its key in the data root and is made
    // on first use.
    virtual DeviceKeyService& deviceKeys() {
        if (!deviceKeys_) {
            deviceKeys_ = std::make_unique<DesktopDeviceKeys>(
                files(), settingsPath(DesktopDeviceKeys::kKeyFileName));
        }
        return *deviceKeys_;
    }
    // Drawing is off on a dedicated or directory host.
    virtual bool canDraw() const { return false; }
    // The window's drawing, or nullptr on a back end that draws nothing.
    virtual Drawing* drawing() { return nullptr; }
    // This frame's input; a back end without input keeps the empty default.
    virtual Input& input() { return noInput_; }
    // The video player; a back end without video keeps the default, which opens nothing.
    virtual VideoPlayer& video() { return noVideo_; }
    // Sound; a back end without it keeps the default, which plays nothing.
    virtual AudioOutput& audio() { return noAudio_; }

  private:
    NoSockets noSockets_;
    NoHttp noHttp_;
    Input noInput_;
    NoVideo noVideo_;
    NoAudio noAudio_;
    std::unique_ptr<DeviceKeyService> deviceKeys_;
};
