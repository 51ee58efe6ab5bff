// The names a file gets when the name it wants is taken: "name (2).ext", "name (3).ext", ...,
// the first one that is free. The rename of one file and the plan of a whole run search them
// with the same code; only the way a name is tried differs (a real no-replace rename, or a
// look into the plan's picture of the folder).
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <unordered_map>
#include <vector>

namespace tolvane {

// The name with its ASCII letters in lower case, as a key for a folder that ignores case:
// every file system that ignores case folds those, and a key that folds more than the file
// system does only costs a try.
std::string AsciiFolded(const std::string& name);

// One search tries at most this many numbers it has not tried before: " (2)" to " (10000)"
// for a name the run meets for the first time. A folder that holds them all is not one we can
// help; the bound keeps a file system that calls every name taken from holding the run forever.
// With a memo the next search goes on where the last one stopped, so that a run in which a
// hundred thousand files want one name still finds a name for each.
constexpr int kCollisionSearchLength = 9999;

// The name the file system stores for a wanted name: the original file system keeps no
// trailing dot, so "x." is stored as "x" and a file without an extension stays without one.
std::string StoredName(std::string name);

// Whether a name can be a file's name at all: not empty, "." or "..", and without "/" or a zero
// byte.
bool IsPlainName(const std::string& name);

// The longest name, in bytes, the open folder takes (255 when the file system does not say).
// The system answers it (FolderQuestions.cpp; on Windows windows/FolderQuestions.cpp, where
// the volume's limit counts UTF-16 units: a name of n bytes of UTF-8 never has more than n of
// those, so a name within the limit in bytes is within it in units too).
size_t FolderNameMax(int dirFd);

// "name (n).ext" for the wanted name, where ext follows the last "." (".jpg" and "x" have
// none), its base cut on a character boundary when the whole would be longer than nameMax
// bytes; empty when even a one-byte base does not fit.
std::string CollisionName(const std::string& wanted, int n, size_t nameMax);

// The outcome of a search: no error and the name the file gets (which is the file's own name
// when it already carries the number it would get), or the error with the name that failed.
struct CollisionResult {
    std::error_code error;
    std::string name;
};

// Tries a numbered name for the file: empty when the file now has it, file_exists when it is
// taken, another error when it cannot be used.
using TryName = std::function<std::error_code(const std::string& candidate)>;

// What one run has learnt about numbered names, so that a search never tries again a number
// it has already found taken in that run: without it every file that wants a crowded name
// walks from " (2)" up again, and a run in which many files want one name takes time with the
// square of their number. The names that come out are those of the plain first-free search,
// as long as the folder changes only through the run: the run tells the memo of every name a
// file leaves, and the next search for that name's wanted name tries the freed number first.
// A name that another program frees during the run is not seen; the file then gets a higher
// number, never a taken one.
class CollisionMemo {
public:
    CollisionMemo() = default;
    CollisionMemo(const CollisionMemo&) = delete;
    CollisionMemo& operator=(const CollisionMemo&) = delete;

    // A file of the folder no longer carries this name (it was renamed away).
    void Vacated(const std::string& name);

    // The longest name the folder takes, asked of the file system once a run.
    size_t NameMax(const std::function<size_t()>& ask) {
        if (m_nameMax == 0) {
            m_nameMax = ask();
        }
        return m_nameMax;
    }

private:
    friend CollisionResult FindCollisionName(const std::string&, const std::string&, size_t,
                                             CollisionMemo*, const TryName&);
    struct Family {
        int next = 2;        // every number from 2 below this one was found taken ...
        std::set<int> freed; // ... except these, whose names were left since
    };
    struct TakenName {
        Family* pFamily;
        int n;
        std::string name;
    };
    Family& FamilyOf(const std::string& wanted) { return m_families[wanted]; }
    void RecordTaken(Family& family, int n, const std::string& name);
    // A number below family.next whose name is exactly name, or 0.
    int NumberOf(const Family& family, const std::string& name) const;

    std::unordered_map<std::string, Family> m_families; // by wanted name
    // The names found taken, by a key that ignores the case of ASCII letters: on a file system
    // that ignores case, leaving "X (2).JPG" frees "x (2).jpg" too. Where case counts, the
    // key only makes a search try a name that turns out to be taken still.
    std::unordered_multimap<std::string, TakenName> m_taken;
    size_t m_nameMax = 0;
};

// Searches the first free numbered name of wanted for the file now named from, trying each
// with tryName, in the order of their numbers. With a memo, numbers found taken earlier in the
// run are not tried again. The error is filename_too_long (with no name) when the extension
// leaves no room for a numbered name, file_exists (with the last name tried) when
// kCollisionSearchLength numbers in a row are taken.
CollisionResult FindCollisionName(const std::string& from, const std::string& wanted,
                                  size_t nameMax, CollisionMemo* pMemo, const TryName& tryName);

} // namespace tolvane
