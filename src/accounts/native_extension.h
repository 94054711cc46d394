// The calls of the device's native extension (remembered sign-in store, push, updater, app
// close).
#pragma once
#include <string>

// On a device with the maker's extension each call reaches it synchronously on the frame
// thread. The desktop has none: see DesktopNativeExtension.
class NativeExtension {
  public:
    virtual ~NativeExtension() = default;
    virtual int qv_android_available() = 0;
    virtual int qv_android_lock(int scope, const std::string& username, int waitMs) = 0;
    virtual std::string qv_android_read(int scope, const std::string& username) = 0;
    virtual int qv_android_status() = 0;
    virtual void qv_android_clear() = 0;
    virtual int qv_android_write(int scope, const std::string& username,
                                 const std::string& keyAndSecret, double expiry) = 0;
    virtual int qv_android_delete(int scope, const std::string& username) = 0;
    virtual void qv_android_unlock() = 0;
    virtual void qv_push_session(const std::string& token, const std::string& accountId,
                                 const std::string& labelsJson) = 0;
    virtual double qv_push_revision() = 0;
    virtual void qv_push_clear() = 0;
    virtual void qv_push_suspend() = 0;
    virtual void qv_push_revoke_session(const std::string& token) = 0;
    virtual void qv_push_settings() = 0;
    virtual int qv_android_close() = 0;
    // The in-app updater: actions 0 automatic check, 1 the player's check, 2 show the prompt,
    // each with the texts it may show; a state of 2 means an update waits to be prompted.
    virtual void qv_update_action(int action, const std::string& catalogue) = 0;
    virtual int qv_update_state() = 0;
};

// The desktop: no secure store (availability says no, and callers then call nothing else of
// the store) and no push service: those calls are harmless refusals. Closing is always
// granted: the caller then ends the frame loop.
class DesktopNativeExtension : public NativeExtension {
  public:
    int qv_android_available() override { return 0; }
    int qv_android_lock(int, const std::string&, int) override { return 0; }
    std::string qv_android_read(int, const std::string&) override { return {}; }
    int qv_android_status() override { return 0; }
    void qv_android_clear() override {}
    int qv_android_write(int, const std::string&, const std::string&, double) override { return 0; }
    int qv_android_delete(int, const std::string&) override { return 0; }
    void qv_android_unlock() override {}
    void qv_push_session(const std::string&, const std::string&, const std::string&) override {}
    double qv_push_revision() override { return 0; }
    void qv_push_clear() override {}
    void qv_push_suspend() override {}
    void qv_push_revoke_session(const std::string&) override {}
    void qv_push_settings() override {}
    int qv_android_close() override { return 1; }
    // No updater on the desktop: actions are ignored and nothing ever waits to be prompted.
    void qv_update_action(int, const std::string&) override {}
    int qv_update_state() override { return 0; }
};

// The one desktop instance (stateless), the default of every session.
NativeExtension& desktopNativeExtension();
