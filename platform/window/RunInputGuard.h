// The user's input while a run renames. The run keeps the interface thread from its start to its
// end and gives the window system a turn only when the progress bar is drawn; what the user
// presses meanwhile must neither act in the middle of the run nor wait to act once it is over.
// While a guard lives, each turn of the bar takes every waiting event, and the guard swallows the
// keys, clicks, wheel turns, shortcuts and drops aimed at the windows that were open when the run
// began; Esc and the close box of the dialog only note that the user asks to stop. A box the run
// opens meanwhile (its error box, its question) is a window of its own and takes input as usual.
#pragma once

#include <functional>
#include <memory>

class CWnd;

namespace tolvane {

class RunInputGuard {
public:
    // Guards the windows open now; Esc and the close box of dialog ask to stop.
    explicit RunInputGuard(CWnd& dialog);
    // Takes in what input is still waiting, so that none of it acts after the run, then lets
    // input through again.
    ~RunInputGuard();
    RunInputGuard(const RunInputGuard&) = delete;
    RunInputGuard& operator=(const RunInputGuard&) = delete;

    // Whether the user asked to stop since the request was last taken; takes it.
    bool TakeStopRequest();

    // While one lives, the run asks whether to stop: Esc and the close box of the dialog ask
    // nothing more (the question is up), and the box takes its input as any box does.
    class Asking {
    public:
        explicit Asking(RunInputGuard& guard);
        ~Asking();
        Asking(const Asking&) = delete;
        Asking& operator=(const Asking&) = delete;

    private:
        RunInputGuard& m_guard;
    };

    // Called on every turn of the bar, once the turn's events are handled (empty: nothing).
    void OnEachTurn(std::function<void()> onTurn);

    // The turn of the bar: while a guard lives, every waiting event is handled (the input by the
    // guard), then the guard's OnEachTurn is called, and true is returned. Without a guard
    // nothing is done and false returned: the caller leaves the input waiting.
    static bool TakeTurn();

private:
    class Filter;
    std::unique_ptr<Filter> m_pFilter;
    std::function<void()> m_onTurn;
    RunInputGuard* m_pOuter;
};

} // namespace tolvane
