// The message maps' look-ups and the command target, the same for both systems' frameworks:
// each build compiles this source with its own CWnd (platform/window/Wnd.h names the Qt one, and
// forwards to the Win32 one in the Windows build).
#include "platform/window/Wnd.h"

namespace {

// The first entry that matches, in the class's own map and then in its base classes' maps.
template <typename Match> const AFX_MSGMAP_ENTRY* FindMapEntry(const AFX_MSGMAP* map, Match match) {
    for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e) {
            if (match(*e)) {
                return e;
            }
        }
    }
    return nullptr;
}

} // namespace

namespace tolvane {

const AFX_MSGMAP_ENTRY* FindMessageEntry(const AFX_MSGMAP* map, UINT message) {
    if (message == WM_COMMAND) {
        return nullptr;
    }
    return FindMapEntry(map,
                        [message](const AFX_MSGMAP_ENTRY& e) { return e.nMessage == message; });
}

} // namespace tolvane

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, AfxSig_end, nullptr, nullptr, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const {
    return GetThisMessageMap();
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, UINT nCode) {
    auto isHandler = [nID, nCode](const AFX_MSGMAP_ENTRY& entry) {
        return entry.nMessage == WM_COMMAND && entry.nCode == nCode && entry.nID == nID &&
               entry.nSig == AfxSig_vv;
    };
    const AFX_MSGMAP_ENTRY* e = FindMapEntry(GetMessageMap(), isHandler);
    if (!e) {
        return FALSE;
    }
    (this->*(e->pfnVV))();
    return TRUE;
}
