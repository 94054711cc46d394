// The desktop's stand-in for the native extension.
#include "accounts/native_extension.h"

NativeExtension& desktopNativeExtension() {
    static DesktopNativeExtension none;
    return none;
}
