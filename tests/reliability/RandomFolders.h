// Random folders and option sets for the property suites: names that are awkward in every way
// the program has met (case twins, several dots, spaces, letters whose case changes their
// length, bytes that are not UTF-8, names that look like what a run makes), now and then a
// folder, links and a fifo, and every option of the form. Each comes from a seed, so that a
// failure can be run again alone.
#pragma once

#include "ReliabilitySupport.h"

#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace tolvane::reliability {

class Random {
public:
    explicit Random(uint32_t seed) : m_gen(seed) {}
    size_t below(size_t n) { return n == 0 ? 0 : m_gen() % n; }
    bool chance(int percent) { return static_cast<int>(below(100)) < percent; }
    template <class T> const T& pick(const std::vector<T>& items) {
        return items[below(items.size())];
    }

private:
    std::mt19937 m_gen;
};

// A name for a file of the folder, now and then a case twin of one already taken.
std::string RandomName(Random& rnd, const std::set<std::string>& taken);

// Options for a run on the folder, refused ones ("/" in a piece) among them.
Options RandomOptions(Random& rnd, const std::string& folder);

// A folder being filled: entries by raw byte name.
class Folder {
public:
    explicit Folder(const std::string& path) : m_path(path) {}

    // Adds a file ('f', content data), a folder ('d', holding one file of content data), a
    // symbolic link ('l' to data) or a fifo ('o'); false when the name cannot be or is taken.
    bool add(const std::string& name, char kind, const std::string& data);
    const std::set<std::string>& names() const { return m_names; }

private:
    std::string m_path;
    std::set<std::string> m_names;
};

// Files of random names, up to 120, each with the content content() gives, and now and then
// a folder, links (one to ../sentinel/keep.jpg, outside the folder, one that points nowhere,
// one to a file of the folder) and a fifo.
void FillRandomFolder(Random& rnd, Folder& folder, const std::function<std::string()>& content);

} // namespace tolvane::reliability
