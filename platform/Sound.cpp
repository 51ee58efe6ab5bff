#include "platform/Sound.h"

#include "platform/SystemSound.h"

namespace {
std::function<void(const CString&)>& Handler() {
    // Local to the function, so it is constructed before its first use even during static
    // initialisation.
    static std::function<void(const CString&)> handler;
    return handler;
}

std::function<void()>& Fallback() {
    static std::function<void()> fallback;
    return fallback;
}

} // namespace

void SetSoundHandler(std::function<void(const CString& alias)> handler) {
    Handler() = std::move(handler);
}

namespace tolvane {

void PlaySystemSound(const char* alias) {
    if (Handler()) {
        Handler()(CString(alias));
        return;
    }
    if (PlayDesktopSound(alias)) {
        return;
    }
    if (Fallback()) {
        Fallback()();
    }
}

void SetSoundFallback(std::function<void()> fallback) {
    Fallback() = std::move(fallback);
}

} // namespace tolvane
