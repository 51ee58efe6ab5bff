#include "platform/SystemSound.h"

#include <canberra.h>
#include <cstring>

namespace tolvane {

namespace {

// The freedesktop sound theme's name for a system alias.
const char* EventId(const char* alias) {
    if (alias && std::strcmp(alias, "SystemEnd") == 0) {
        return "complete";
    }
    return "bell";
}

ca_context* Context() {
    static ca_context* context = [] {
        ca_context* c = nullptr;
        if (ca_context_create(&c) != CA_SUCCESS) {
            return static_cast<ca_context*>(nullptr);
        }
        ca_context_change_props(c, CA_PROP_APPLICATION_NAME, "Tolvane", nullptr);
        return c;
    }();
    return context;
}

} // namespace

bool PlayDesktopSound(const char* alias) {
    // ca_context_play hands the sound to the sound server and returns at once.
    ca_context* c = Context();
    return c && ca_context_play(c, 0, CA_PROP_EVENT_ID, EventId(alias), CA_PROP_EVENT_DESCRIPTION,
                                "Renaming finished", nullptr) == CA_SUCCESS;
}

} // namespace tolvane
