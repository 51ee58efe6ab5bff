// The one way the layers below the form report a failure: a code that callers can test, and the
// words that say what went wrong, naming the file or folder, for the layer that tells the user.
// Nothing below the form shows anything; it returns one of these, and the form decides what the
// user is told.
//
//   tolvane::Expected<int> count = CountSomething(folder);
//   if (!count) {
//       host.Tell(count.error().words);    // or test count.error().code
//   }
//
// Standard C++ only, so that every layer may use it.
#pragma once

#include <cassert>
#include <string>
#include <system_error>
#include <utility>
#include <variant>

namespace tolvane {

struct Error {
    std::error_code code;
    // What went wrong in plain words (may be empty where the code says all a caller needs).
    std::string words;

    Error() = default;
    Error(std::error_code c, std::string w = {}) : code(c), words(std::move(w)) {}

    // The words where there are some, else the code's own message.
    std::string Words() const { return words.empty() ? code.message() : words; }
    explicit operator bool() const { return static_cast<bool>(code); }
};

// A value, or the error that kept it from being made.
template <typename T> class Expected {
public:
    Expected(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Expected(Error error) : m_state(std::in_place_index<1>, std::move(error)) {
        assert(std::get<1>(m_state).code && "an Expected error carries a code");
    }

    bool has_value() const { return m_state.index() == 0; }
    explicit operator bool() const { return has_value(); }

    T& value() {
        assert(has_value());
        return std::get<0>(m_state);
    }
    const T& value() const {
        assert(has_value());
        return std::get<0>(m_state);
    }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    // The value, or fallback where there is none.
    T value_or(T fallback) const& { return has_value() ? std::get<0>(m_state) : fallback; }
    T value_or(T fallback) && {
        return has_value() ? std::move(std::get<0>(m_state)) : std::move(fallback);
    }

    const Error& error() const {
        assert(!has_value());
        return std::get<1>(m_state);
    }

private:
    std::variant<T, Error> m_state;
};

// What a step that makes no value returns: empty on success.
using Status = Error;

} // namespace tolvane
