#include "platform/files/CollisionNames.h"

#include "platform/text/String.h"

#include <climits>

namespace tolvane {

std::string AsciiFolded(const std::string& name) {
    std::string key = name;
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return key;
}

std::string StoredName(std::string name) {
    while (!name.empty() && name.back() == '.') {
        name.pop_back();
    }
    return name;
}

bool IsPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::string CollisionName(const std::string& wanted, int n, size_t nameMax) {
    size_t dot = wanted.rfind('.');
    if (dot == std::string::npos || dot == 0) {
        dot = wanted.size();
    }
    std::string base = wanted.substr(0, dot);
    std::string tail = " (" + std::to_string(n) + ")" + wanted.substr(dot);
    if (base.size() + tail.size() > nameMax) {
        if (tail.size() + 1 > nameMax) {
            return {};
        }
        size_t room = nameMax - tail.size();
        size_t end = 0;
        while (end < base.size()) {
            size_t next = end + static_cast<size_t>(text::UnitLength(base, end));
            if (next > room) {
                break;
            }
            end = next;
        }
        if (end == 0) {
            return {};
        }
        base.resize(end);
    }
    return base + tail;
}

void CollisionMemo::Vacated(const std::string& name) {
    if (m_taken.empty()) {
        return; // the common case: no numbered name was found taken yet
    }
    auto range = m_taken.equal_range(AsciiFolded(name));
    for (auto it = range.first; it != range.second; ++it) {
        Family& family = *it->second.pFamily;
        if (it->second.n < family.next) {
            family.freed.insert(it->second.n);
        }
    }
    m_taken.erase(range.first, range.second);
}

void CollisionMemo::RecordTaken(Family& family, int n, const std::string& name) {
    m_taken.emplace(AsciiFolded(name), TakenName{&family, n, name});
}

int CollisionMemo::NumberOf(const Family& family, const std::string& name) const {
    auto range = m_taken.equal_range(AsciiFolded(name));
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second.pFamily == &family && it->second.name == name &&
            it->second.n < family.next) {
            return it->second.n;
        }
    }
    return 0;
}

CollisionResult FindCollisionName(const std::string& from, const std::string& wanted,
                                  size_t nameMax, CollisionMemo* pMemo, const TryName& tryName) {
    CollisionMemo::Family alone; // a search without a memo starts at 2 and keeps nothing
    CollisionMemo::Family& family = pMemo ? pMemo->FamilyOf(wanted) : alone;

    // Tries number n: done (with the result) or not, and whether it was found taken.
    CollisionResult result;
    auto attempt = [&](int n, bool* pTaken) {
        *pTaken = false;
        std::string candidate = CollisionName(wanted, n, nameMax);
        if (candidate.empty()) {
            result = {std::make_error_code(std::errc::filename_too_long), {}};
            return true;
        }
        if (candidate == from) {
            result = {{}, from}; // it already carries the name it would get
            return true;
        }
        std::error_code error = tryName(candidate);
        if (error == std::errc::file_exists) {
            *pTaken = true;
            if (pMemo) {
                pMemo->RecordTaken(family, n, candidate);
            }
            return false;
        }
        result = {error, candidate};
        return true;
    };

    // Below family.next only two kinds of number can be the first free one: those whose names
    // were left since they were found taken, and the file's own number (it "finds" its own
    // name free). Both are tried in the order of their numbers, as the plain search would.
    std::set<int> below = family.freed;
    if (pMemo) {
        if (int nOwn = pMemo->NumberOf(family, from)) {
            below.insert(nOwn);
        }
    }
    bool bTaken = false;
    for (int n : below) {
        family.freed.erase(n);
        if (attempt(n, &bTaken)) {
            if (result.error) {
                family.freed.insert(n); // not found taken: the next search tries it again
            }
            return result;
        }
    }
    const int nFirst = family.next;
    const int nLast =
        nFirst <= INT_MAX - kCollisionSearchLength ? nFirst + kCollisionSearchLength - 1 : INT_MAX;
    for (int n = nFirst;; ++n) {
        bool bDone = attempt(n, &bTaken);
        if (bTaken || (bDone && !result.error)) {
            family.next = n < INT_MAX ? n + 1 : n; // taken, or now this file's (or its own)
        }
        if (bDone) {
            return result;
        }
        if (n == nLast) {
            return {std::make_error_code(std::errc::file_exists),
                    CollisionName(wanted, n, nameMax)};
        }
    }
}

} // namespace tolvane
