// The user's config and state homes, from the environment as it stands at each call.
#include "platform/files/UserHomes.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

using tolvane::test::ScopedEnv;

TEST(UserHomesTest, FollowTheVariablesAndFallBackBesideHome) {
    ScopedEnv home("HOME", "/home/ann");
    struct Home {
        const char* variable;
        std::function<std::string()> find;
        const char* fallback;
    } homes[] = {
        {"XDG_CONFIG_HOME", tolvane::ConfigHome, "/home/ann/.config"},
        {"XDG_STATE_HOME", tolvane::StateHome, "/home/ann/.local/state"},
    };
    struct Case {
        const char* value; // null: unset
        bool bUsed;
    } cases[] = {
        {"/elsewhere/home", true}, {"/", true},       {nullptr, false}, {"", false},
        {"relative", false},       {"./here", false},
    };
    for (const Home& h : homes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(h.variable) + "=" + (c.value ? c.value : "(unset)"));
            ScopedEnv variable(h.variable, c.value ? c.value : "");
            if (!c.value) {
                ::unsetenv(h.variable);
            }
            EXPECT_EQ(h.find(), c.bUsed ? std::string(c.value) : std::string(h.fallback));
        }
    }
}

TEST(UserHomesTest, WithoutHomeTheFallbackStartsAtTheRoot) {
    ScopedEnv state("XDG_STATE_HOME", "");
    ScopedEnv home("HOME", "");
    ::unsetenv("HOME");
    EXPECT_EQ(tolvane::StateHome(), "/.local/state");
}

TEST(UserHomesTest, TheProgramsStateFolderIsInTheStateHome) {
    ScopedEnv state("XDG_STATE_HOME", "/elsewhere/state");
    EXPECT_EQ(tolvane::ProgramStateFolder(), "/elsewhere/state/tolvane");
}

} // namespace
