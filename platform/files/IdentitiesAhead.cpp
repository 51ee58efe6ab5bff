#include "platform/files/IdentitiesAhead.h"

#include "platform/Types.h"
#include "platform/files/FolderListing.h"

#include <algorithm>

namespace tolvane {

IdentitiesAhead::IdentitiesAhead(const FolderListing& listing, std::size_t nAhead,
                                 std::vector<std::uint32_t> order)
    : m_listing(listing), m_order(std::move(order)), m_reader(listing.GetDirFd()),
      m_slots(std::min(nAhead, static_cast<std::size_t>(std::max(0, Count())))) {
    if (m_slots.empty()) {
        m_bDone = true;
        return;
    }
    try {
        m_thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        m_bDone = true; // every identity is taken when it is asked for
    }
}

IdentitiesAhead::~IdentitiesAhead() {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the mutex, so that the thread cannot test the flag, miss the change and then
        // sleep through the notify.
        m_bStop = true;
    }
    m_room.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

bool IdentitiesAhead::HasRoomToGo() const {
    // With 64 slots the thread goes on at 56 held or fewer; with 5, where 5 / 8 is 0, one free
    // slot is enough.
    return m_nHeld + std::max<std::size_t>(1, m_slots.size() / 8) <= m_slots.size();
}

int IdentitiesAhead::Count() const {
    return m_order.empty() ? m_listing.GetCount() : static_cast<int>(m_order.size());
}

int IdentitiesAhead::IndexAt(int nPosition) const {
    return m_order.empty() ? nPosition : static_cast<int>(m_order[static_cast<size_t>(nPosition)]);
}

bool IdentitiesAhead::IsTakenAhead(int nIndex) const {
    constexpr DWORD kNotAFile = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_SYSTEM;
    return !IsDotName(m_listing.GetName(nIndex)) &&
           (m_listing.GetAttributes(nIndex) & kNotAFile) == 0;
}

void IdentitiesAhead::Run() {
    const int nCount = Count();
    for (int p = 0; p < nCount; ++p) {
        const int i = IndexAt(p);
        if (!IsTakenAhead(i)) {
            continue;
        }
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_nHeld == m_slots.size()) {
                m_bThreadWaits = true;
                m_room.wait(lock, [this] { return m_bStop || HasRoomToGo(); });
                m_bThreadWaits = false;
            }
            if (m_bStop) {
                break;
            }
        }
        Slot slot{p, 0, {}};
        // The listing's names end in a zero byte.
        slot.nError = m_reader.Take(m_listing.GetName(i).data(), &slot.identity).value();
        bool bWake = false;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_slots[(m_nFirst + m_nHeld) % m_slots.size()] = slot;
            ++m_nHeld;
            m_nNext = p + 1;
            bWake = m_bRunWaits;
        }
        if (bWake) {
            m_taken.notify_one();
        }
    }
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_bDone = true;
        m_nNext = nCount;
    }
    m_taken.notify_one();
}

bool IdentitiesAhead::TryTake(int nPosition, Slot* pSlot, bool* pbWait) {
    while (m_nHeld > 0 && m_slots[m_nFirst].nPosition < nPosition) {
        m_nFirst = (m_nFirst + 1) % m_slots.size();
        --m_nHeld;
    }
    if (m_nHeld > 0 && m_slots[m_nFirst].nPosition == nPosition) {
        *pSlot = m_slots[m_nFirst];
        m_nFirst = (m_nFirst + 1) % m_slots.size();
        --m_nHeld;
        return true;
    }
    // With nothing held the thread has either passed nPosition by or is still before it; with
    // a later entry held, it passed nPosition by.
    *pbWait = m_nHeld == 0 && !m_bDone && m_nNext <= nPosition;
    return false;
}

std::error_code IdentitiesAhead::Take(int nPosition, FileIdentity* pIdentity) {
    Slot slot{-1, 0, {}};
    bool bTaken = false;
    bool bWake = false;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        bool bWait = false;
        while (!(bTaken = TryTake(nPosition, &slot, &bWait)) && bWait) {
            // What TryTake dropped may be the room the thread waits for.
            if (m_bThreadWaits && HasRoomToGo()) {
                m_room.notify_one();
            }
            m_bRunWaits = true;
            m_taken.wait(lock);
            m_bRunWaits = false;
        }
        bWake = m_bThreadWaits && HasRoomToGo();
    }
    if (bWake) {
        m_room.notify_one();
    }
    if (!bTaken) {
        return m_reader.Take(m_listing.GetName(IndexAt(nPosition)).data(), pIdentity);
    }
    *pIdentity = slot.identity;
    return slot.nError == 0 ? std::error_code()
                            : std::error_code(slot.nError, std::generic_category());
}

} // namespace tolvane
