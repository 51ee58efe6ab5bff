// The identities of a listing's files, taken ahead of the run on a thread of their own.
//
// A run records each file's identity before its batch goes to disk, and on a local disk the
// statx that takes it costs about a tenth of what the file's rename costs, nearly all of it the
// look-up of the name, which the rename then does again. A thread of its own looks the files up
// meanwhile, while the renames of the batch before go on, so that the run finds the identities
// of its next batch taken; on a share, where each look-up is a round trip, the two go on side by
// side as well.
//
// The thread goes through the listing in its order, or in the order the run renames in where
// that is given, and takes the entries that may be files (not "." or "..", no directory,
// nothing the listing calls a system entry), at most nAhead beyond the last one asked for, so
// that what it holds stays bounded whatever the folder's size.
#pragma once

#include "platform/files/FileIdentity.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace tolvane {

class FolderListing;

class IdentitiesAhead {
public:
    // Starts the thread. The listing must stay open and unchanged while this lives. Where no
    // thread can be started, every identity is taken when it is asked for.
    // order: the listing's indices of the entries in the order they will be asked for (a run
    // that renames a chain from its free end); empty: the listing's order.
    IdentitiesAhead(const FolderListing& listing, std::size_t nAhead,
                    std::vector<std::uint32_t> order = {});
    // Stops the thread (after the look-up in hand) and waits for it.
    ~IdentitiesAhead();
    IdentitiesAhead(const IdentitiesAhead&) = delete;
    IdentitiesAhead& operator=(const IdentitiesAhead&) = delete;

    // The identity of the entry at nPosition of the order (without an order: the listing's
    // entry nPosition), as IdentityReader::Take gives it: as the thread took it, or, for an
    // entry the thread does not take, taken now. Entries are asked for in that order: an entry
    // passed by may be taken again, at this call's cost.
    std::error_code Take(int nPosition, FileIdentity* pIdentity);

    // How many identities the thread holds at most.
    std::size_t Capacity() const { return m_slots.size(); }

private:
    // 64 bytes: the error is an errno value (IdentityReader's errors are all of the generic
    // category), so that a ring of a largest batch weighs what the batch itself does.
    struct Slot {
        int nPosition;
        int nError;
        FileIdentity identity;
    };
    static_assert(sizeof(Slot) <= 64);
    void Run();
    int Count() const;
    int IndexAt(int nPosition) const;
    bool IsTakenAhead(int nIndex) const;
    // With m_mutex held: whether a thread that found the ring full may go on.
    bool HasRoomToGo() const;
    // With m_mutex held: drops what lies before nPosition; true, with the slot moved to *pSlot,
    // when the thread took it; false, with *pbWait, when it has yet to come to it.
    bool TryTake(int nPosition, Slot* pSlot, bool* pbWait);

    const FolderListing& m_listing;
    const std::vector<std::uint32_t> m_order; // empty: the listing's order
    IdentityReader m_reader;
    std::vector<Slot> m_slots; // a ring: m_nHeld slots from m_nFirst on
    std::size_t m_nFirst = 0;
    std::size_t m_nHeld = 0;
    int m_nNext = 0; // the position the thread comes to next
    bool m_bStop = false;
    bool m_bDone = false; // the thread went through the listing, or never started
    // Each side wakes the other only when it waits, and a thread that found the ring full waits
    // until an eighth of it has been taken: a wake-up is a system call, which would cost as much
    // as the look it saves if it came with every file.
    bool m_bThreadWaits = false;
    bool m_bRunWaits = false;
    std::mutex m_mutex;
    std::condition_variable m_room;  // the thread waits for it
    std::condition_variable m_taken; // the run waits for it
    std::thread m_thread;
};

} // namespace tolvane
