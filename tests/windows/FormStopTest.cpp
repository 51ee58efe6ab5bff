// A run and its Undo stopped through the real form on Win32, on 1,500 files of Wine's drive C::
// Esc (posted to the control that has the focus, as the keyboard gives it, or typed through
// SendInput), a click on the close box (posted as the system posts it, or made with the mouse
// through SendInput), and the close asked by WM_CLOSE or the window menu's SC_CLOSE, each during
// the run, ask whether to stop; Yes stops after the file in hand and says "Aborted!", No lets
// the run go on to its end. Two runs in one folder are undone one by one, the later first, each
// named by its time and one of its files; Undo stopped by Esc keeps the rest for the next Undo.
// Every entry of the folder is checked, name and content, after each step.
//
// The press comes from a timer of the form's, which the run's turns dispatch as they dispatch
// every message that is not input: once the bar, having been below a count, reaches it.
#include "FormFixture.h"
#include "ScratchFolder.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <cctype>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

using tolvane::test::Click;
using tolvane::test::FormFixture;
using tolvane::test::RawText;
using tolvane::test::ScratchFolder;
using tolvane::test::Type;
using tolvane::test::Wide;
using tolvane::test::WindowMenuEntryEnabled;

namespace {

using Entries = std::map<std::string, std::string>; // name: content

constexpr int kFiles = 1500;
constexpr UINT_PTR kPressTimer = 7;

Entries EntriesOf(const ScratchFolder& folder) {
    Entries entries;
    for (const std::string& name : folder.Names()) {
        entries[name] = folder.Read(name).value_or("(unreadable)");
    }
    return entries;
}

std::string Padded(int n, size_t nWidth) {
    std::string digits = std::to_string(n);
    return std::string(nWidth > digits.size() ? nWidth - digits.size() : 0, '0') + digits;
}

// A count as the program's words give it, its thousands set apart.
std::string Thousands(int n) {
    const std::string digits = std::to_string(n);
    std::string text;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            text += ',';
        }
        text += digits[i];
    }
    return text;
}

// The count a box's text gives after its opening words ("Stop renaming? 512 of 1,500 ..."), or
// -1 where the text does not open with them.
int CountAfter(const std::string& text, const std::string& opening) {
    if (text.rfind(opening, 0) != 0) {
        return -1;
    }
    std::string digits;
    for (size_t i = opening.size(); i < text.size(); ++i) {
        const unsigned char ch = static_cast<unsigned char>(text[i]);
        if (ch != ',' && !std::isdigit(ch)) {
            break;
        }
        if (ch != ',') {
            digits += text[i];
        }
    }
    return digits.empty() ? -1 : std::stoi(digits);
}

// The user's clock, read as the program names a run's start.
std::string Now() {
    const std::time_t seconds = std::time(nullptr);
    char text[32] = "";
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", std::localtime(&seconds));
    return text;
}

// How the user asks to stop, made on the form while its run goes on.
void PostEsc(HWND hDlg) {
    HWND hFocus = GetFocus();
    HWND hTarget = hFocus && GetAncestor(hFocus, GA_ROOT) == hDlg ? hFocus : hDlg;
    PostMessageW(hTarget, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
    PostMessageW(hTarget, WM_KEYUP, VK_ESCAPE, static_cast<LPARAM>(0xC0010001));
}

void TypeEsc(HWND hDlg) {
    SetForegroundWindow(hDlg);
    INPUT keys[2] = {};
    keys[0].type = keys[1].type = INPUT_KEYBOARD;
    keys[0].ki.wVk = keys[1].ki.wVk = VK_ESCAPE;
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, keys, sizeof(INPUT));
}

// The close box pressed and let go, as the system posts a click on a window's frame.
void ClickCloseBox(HWND hDlg) {
    RECT frame{};
    GetWindowRect(hDlg, &frame);
    const LPARAM point = MAKELPARAM(frame.right - 8, frame.top + 8);
    PostMessageW(hDlg, WM_NCLBUTTONDOWN, HTCLOSE, point);
    PostMessageW(hDlg, WM_NCLBUTTONUP, HTCLOSE, point);
}

// A point of the screen over the form's close box, as the form's own hit test finds it along
// the middle of its caption from the right; nothing where it finds none.
std::optional<POINT> CloseBoxPoint(HWND hDlg) {
    RECT frame{};
    GetWindowRect(hDlg, &frame);
    const int y =
        frame.top + GetSystemMetrics(SM_CYFIXEDFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
    for (int x = frame.right - 1; x > frame.right - 80; --x) {
        if (SendMessageW(hDlg, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE) {
            return POINT{x - 3, y};
        }
    }
    return std::nullopt;
}

// The close box clicked with the mouse, as the user clicks it: pressed and let go over the box
// through SendInput.
void ClickCloseBoxWithTheMouse(HWND hDlg) {
    const std::optional<POINT> point = CloseBoxPoint(hDlg);
    if (!point) {
        return;
    }
    SetForegroundWindow(hDlg);
    SetCursorPos(point->x, point->y);
    INPUT clicks[2] = {};
    clicks[0].type = clicks[1].type = INPUT_MOUSE;
    clicks[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    clicks[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, clicks, sizeof(INPUT));
}

void SendClose(HWND hDlg) {
    SendMessageW(hDlg, WM_CLOSE, 0, 0);
}

void SendSysClose(HWND hDlg) {
    SendMessageW(hDlg, WM_SYSCOMMAND, SC_CLOSE, 0);
}

// The press of a test, made once the form's bar has gone below nAt and then reached it: a bar
// left full by an earlier pass does not count.
struct PendingPress {
    HWND hDlg = nullptr;
    int nAt = 0;
    void (*press)(HWND) = nullptr;
    bool bSeenBelow = false;
    int nPressedAt = -1; // the bar's place at the press; -1: not made
};
PendingPress g_press;

void CALLBACK PressWhenDue(HWND hwnd, UINT, UINT_PTR id, DWORD) {
    const int nAt = static_cast<int>(SendDlgItemMessageW(hwnd, IDC_PROGRESS, PBM_GETPOS, 0, 0));
    const bool bShown = IsWindowVisible(GetDlgItem(hwnd, IDC_PROGRESS)) != FALSE;
    g_press.bSeenBelow = g_press.bSeenBelow || (bShown && nAt < g_press.nAt);
    if (!g_press.bSeenBelow || !bShown || nAt < g_press.nAt) {
        return;
    }
    KillTimer(hwnd, id);
    g_press.nPressedAt = nAt;
    g_press.press(hwnd);
}

void ArmPress(HWND hDlg, int nAt, void (*press)(HWND)) {
    g_press = PendingPress{hDlg, nAt, press};
    SetTimer(hDlg, kPressTimer, 10, PressWhenDue);
}

void Disarm() {
    if (g_press.hDlg) {
        KillTimer(g_press.hDlg, kPressTimer);
    }
    g_press = PendingPress{};
}

CRenameDlg& FormOf(HWND hDlg) {
    return *reinterpret_cast<CRenameDlg*>(GetWindowLongPtrW(hDlg, DWLP_USER));
}

class FormStopTest : public FormFixture {
protected:
    void TearDown() override {
        Disarm();
        FormFixture::TearDown();
    }

    // f0001.jpg ... in a folder of the test's own, each with its own content.
    void Fill(const ScratchFolder& folder, int nFiles) {
        m_originals.clear();
        for (int i = 1; i <= nFiles; ++i) {
            const std::string name = "f" + Padded(i, 4) + ".jpg";
            m_originals[name] = "content of " + name;
            ASSERT_TRUE(folder.Write(name, m_originals[name]));
        }
    }

    // The folder after a run with the prefix that renamed its first nRenamed files: those under
    // their new names, the others as they were, each with its content.
    Entries RenamedFirst(int nRenamed, const std::string& prefix) const {
        const size_t nWidth = std::to_string(m_originals.size() + 1).size();
        Entries expected;
        int i = 0;
        for (const auto& [name, content] : m_originals) {
            ++i;
            expected[i <= nRenamed ? prefix + Padded(i, nWidth) + ".jpg" : name] = content;
        }
        return expected;
    }

    // How many of the folder's entries are files of the originals under their own names; every
    // other entry must hold the content of an original no entry under its own name holds, and
    // none twice: every file under exactly one name.
    int OldNamesIn(const Entries& entries) const {
        std::map<std::string, int> held;
        int nOld = 0;
        for (const auto& [name, content] : entries) {
            ++held[content];
            nOld += m_originals.count(name) != 0 && m_originals.at(name) == content ? 1 : 0;
        }
        EXPECT_EQ(entries.size(), m_originals.size());
        for (const auto& [name, content] : m_originals) {
            EXPECT_EQ(held[content], 1) << name;
        }
        return nOld;
    }

    void StartRun(HWND hDlg, const ScratchFolder& folder, const wchar_t* pszPrefix) {
        Type(hDlg, IDC_FOLDER, Wide(folder.Path().c_str()).c_str());
        Type(hDlg, IDC_PREFIX, pszPrefix);
        Click(hDlg, IDC_RENAME);
    }

    Entries m_originals;
};

// One stop of a run: how the user asks, once the bar has come to a count (0: Esc posted as the
// confirmation is answered, before the first rename), and the answer.
struct StopCase {
    const char* what;
    void (*press)(HWND);
    int nPressAt;
    bool bYes;
};

TEST_F(FormStopTest, EscOrTheCloseBoxDuringARunAsksWhetherToStop) {
    const StopCase cases[] = {
        {"Esc, Yes", PostEsc, 500, true},
        {"Esc, No", PostEsc, 500, false},
        {"Esc as the confirmation is answered, Yes", PostEsc, 0, true},
        {"Esc typed, Yes", TypeEsc, 400, true},
        {"the close box clicked, Yes", ClickCloseBox, 600, true},
        {"the close box clicked with the mouse, No", ClickCloseBoxWithTheMouse, 600, false},
        {"WM_CLOSE, Yes", SendClose, 700, true},
        {"SC_CLOSE from the window menu, No", SendSysClose, 700, false},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder work;
        Fill(work, kFiles);
        m_boxes.clear();
        m_sounds.clear();
        int nStopQuestions = 0;
        int nNamedAsked = -1;
        HWND hForm = nullptr;
        m_answerBox = [&](const CString& strText, unsigned type) {
            const std::string text = strText.str();
            if (text.rfind("Total files to rename:", 0) == 0) {
                if (c.nPressAt == 0) {
                    c.press(hForm);
                } else {
                    ArmPress(hForm, c.nPressAt, c.press);
                }
                return IDYES;
            }
            const int nNamed = CountAfter(text, "Stop renaming? ");
            if (nNamed >= 0) {
                ++nStopQuestions;
                nNamedAsked = nNamed;
                return c.bYes ? IDYES : IDNO;
            }
            return type == MB_YESNO ? IDYES : IDOK;
        };
        RunForm([&](HWND hDlg) {
            hForm = hDlg;
            const std::wstring caption = RawText(hDlg);
            if (c.press == ClickCloseBoxWithTheMouse) {
                ASSERT_TRUE(CloseBoxPoint(hDlg)) << "the form's frame has no close box";
            }
            StartRun(hDlg, work, L"S");
            const int nPressedAt = g_press.nPressedAt;
            Disarm();
            // The form is still open, its title its caption again, the bar hidden.
            EXPECT_TRUE(IsWindowVisible(hDlg));
            EXPECT_EQ(RawText(hDlg), caption);
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(hDlg, IDC_PROGRESS)));
            ASSERT_EQ(nStopQuestions, 1) << "the stop was not asked once";
            // Asked at the run's next turn after the press: before the first rename where the
            // Esc was waiting as the run began.
            if (c.nPressAt == 0) {
                EXPECT_EQ(nNamedAsked, 0);
            } else {
                // The bar has moved for the file in hand as well.
                EXPECT_GE(nPressedAt, c.nPressAt);
                EXPECT_GE(nNamedAsked, c.nPressAt - 1);
                EXPECT_LT(nNamedAsked, kFiles);
            }
            ASSERT_GE(m_boxes.size(), 2u);
            EXPECT_EQ(m_boxes[1].str(), "Stop renaming? " + Thousands(nNamedAsked) + " of " +
                                            Thousands(kFiles) +
                                            " files have their new names; Undo can take them "
                                            "back.");
            // Yes stops after the file in hand: the files named when it was asked, and no more.
            const int nRenamed = c.bYes ? nNamedAsked : kFiles;
            EXPECT_EQ(EntriesOf(work), RenamedFirst(nRenamed, "S"));
            EXPECT_EQ(FormOf(hDlg).m_nNextNumber, nRenamed + 1);
            if (c.bYes) {
                ASSERT_EQ(m_boxes.size(), 3u);
                EXPECT_EQ(m_boxes[2].str(), "Aborted!");
                EXPECT_TRUE(m_sounds.empty());
            } else {
                EXPECT_EQ(m_boxes.size(), 2u);
                EXPECT_FALSE(m_sounds.empty()) << "the end of the run asked for no sound";
            }
            // Undo takes back exactly the files the run renamed; a run that renamed none is not
            // offered.
            ASSERT_EQ(WindowMenuEntryEnabled(hDlg, IDM_UNDOLASTRUN), nRenamed > 0);
            if (nRenamed > 0) {
                m_boxes.clear();
                SendMessageW(hDlg, WM_SYSCOMMAND, IDM_UNDOLASTRUN, 0);
                ASSERT_FALSE(m_boxes.empty());
                EXPECT_NE(m_boxes[0].str().find("\n" + Thousands(nRenamed) +
                                                " files get their old names back; "),
                          std::string::npos)
                    << m_boxes[0].str();
            }
            EXPECT_EQ(EntriesOf(work), m_originals);
            EXPECT_FALSE(WindowMenuEntryEnabled(hDlg, IDM_UNDOLASTRUN));
        });
    }
}

// Undo's question, as it names a run: its start, its folder, its count and one of its files
// with the name it gets back.
struct UndoQuestion {
    std::string when;
    int nFiles = -1;
    std::string now;
    std::string old;
};

// Reads "Undo the rename of WHEN in FOLDER?\nN files get their old names back; NOW, for one,
// becomes OLD again."; nFiles stays -1 where the text is not of that shape.
UndoQuestion ReadUndoQuestion(const std::string& text, const std::string& folder) {
    UndoQuestion question;
    const std::string opening = "Undo the rename of ";
    const std::string inFolder = " in " + folder + "?\n";
    const std::string files = " files get their old names back; ";
    const std::string forOne = ", for one, becomes ";
    const std::string again = " again.";
    constexpr size_t kWhen = 19; // 2027-01-04 06:13:05
    if (text.rfind(opening, 0) != 0 || text.size() < opening.size() + kWhen ||
        text.compare(opening.size() + kWhen, inFolder.size(), inFolder) != 0) {
        return question;
    }
    question.when = text.substr(opening.size(), kWhen);
    const size_t countAt = opening.size() + kWhen + inFolder.size();
    const size_t filesAt = text.find(files, countAt);
    const size_t forOneAt = text.find(forOne, filesAt);
    if (filesAt == std::string::npos || forOneAt == std::string::npos ||
        text.size() < again.size() ||
        text.compare(text.size() - again.size(), again.size(), again) != 0) {
        return question;
    }
    question.now = text.substr(filesAt + files.size(), forOneAt - filesAt - files.size());
    const size_t oldAt = forOneAt + forOne.size();
    question.old = text.substr(oldAt, text.size() - again.size() - oldAt);
    question.nFiles = CountAfter(text.substr(countAt - 1), "\n");
    return question;
}

TEST_F(FormStopTest, UndoTakesBackTheRunsOneByOneTheLaterFirst) {
    constexpr int kRunFiles = 12;
    ScratchFolder work;
    Fill(work, kRunFiles);
    m_answerBox = [](const CString&, unsigned type) { return type == MB_YESNO ? IDYES : IDOK; };
    RunForm([&](HWND hDlg) {
        const std::string beforeFirst = Now();
        StartRun(hDlg, work, L"A-");
        const Entries afterFirst = EntriesOf(work);
        ASSERT_EQ(afterFirst, RenamedFirst(kRunFiles, "A-"));
        // The second run, a second later at least, so that the two starts differ.
        Sleep(1100);
        const std::string beforeSecond = Now();
        StartRun(hDlg, work, L"B-");
        const std::string afterSecond = Now();
        Entries afterBoth;
        {
            int i = 0;
            for (const auto& [name, content] : afterFirst) {
                afterBoth["B-" + Padded(++i, 2) + ".jpg"] = content;
            }
        }
        ASSERT_EQ(EntriesOf(work), afterBoth);

        // The first Undo names the later run and takes it back.
        const struct {
            const char* what;
            const Entries& before;
            const Entries& after;
            std::string from;
            std::string to;
            const char* nowPrefix;
            const char* oldPrefix;
            bool bStillOffered;
        } steps[] = {
            {"the second run", afterBoth, afterFirst, beforeSecond, afterSecond, "B-", "A-", true},
            {"the first run", afterFirst, m_originals, beforeFirst, beforeSecond, "A-", "f", false},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.what);
            ASSERT_TRUE(WindowMenuEntryEnabled(hDlg, IDM_UNDOLASTRUN));
            m_boxes.clear();
            SendMessageW(hDlg, WM_SYSCOMMAND, IDM_UNDOLASTRUN, 0);
            ASSERT_EQ(m_boxes.size(), 2u);
            const UndoQuestion question = ReadUndoQuestion(m_boxes[0].str(), work.Path());
            ASSERT_EQ(question.nFiles, kRunFiles) << m_boxes[0].str();
            EXPECT_GE(question.when, step.from);
            EXPECT_LE(question.when, step.to);
            // The example is one of the run's files, under the name the run gave it, and it
            // gets the name it had before the run.
            ASSERT_EQ(step.before.count(question.now), 1u) << question.now;
            EXPECT_EQ(question.now.rfind(step.nowPrefix, 0), 0u) << question.now;
            EXPECT_EQ(question.old.rfind(step.oldPrefix, 0), 0u) << question.old;
            ASSERT_EQ(step.after.count(question.old), 1u) << question.old;
            EXPECT_EQ(step.after.at(question.old), step.before.at(question.now));
            EXPECT_EQ(m_boxes[1].str(), std::to_string(kRunFiles) +
                                            " files got their old names back in " + work.Path() +
                                            ".");
            EXPECT_EQ(EntriesOf(work), step.after);
            EXPECT_EQ(WindowMenuEntryEnabled(hDlg, IDM_UNDOLASTRUN), step.bStillOffered);
        }
    });
}

// Undo's renames back are a run too: Esc asks in Undo's words; Yes stops after the file in hand,
// the closing box says how many keep their new names, and the run stays offered for them, the
// next Undo finishing it; No goes on to the end.
TEST_F(FormStopTest, EscDuringUndoAsksInUndosWordsAndYesLeavesTheRestForTheNextUndo) {
    for (const bool bYes : {true, false}) {
        SCOPED_TRACE(bYes ? "Yes" : "No");
        ScratchFolder work;
        Fill(work, kFiles);
        HWND hForm = nullptr;
        int nStopQuestions = 0;
        int nBackAsked = -1;
        bool bUndoing = false;
        m_answerBox = [&](const CString& strText, unsigned type) {
            const std::string text = strText.str();
            if (bUndoing && text.rfind("Undo the rename of ", 0) == 0) {
                ArmPress(hForm, 500, PostEsc);
                return IDYES;
            }
            const int nBack = CountAfter(text, "Stop undoing? ");
            if (nBack >= 0) {
                ++nStopQuestions;
                nBackAsked = nBack;
                return bYes ? IDYES : IDNO;
            }
            return type == MB_YESNO ? IDYES : IDOK;
        };
        RunForm([&](HWND hDlg) {
            hForm = hDlg;
            const std::wstring caption = RawText(hDlg);
            StartRun(hDlg, work, L"S");
            const Entries renamed = RenamedFirst(kFiles, "S");
            ASSERT_EQ(EntriesOf(work), renamed);
            m_boxes.clear();
            bUndoing = true;
            SendMessageW(hDlg, WM_SYSCOMMAND, IDM_UNDOLASTRUN, 0);
            bUndoing = false;
            Disarm();
            EXPECT_TRUE(IsWindowVisible(hDlg));
            EXPECT_EQ(RawText(hDlg), caption);
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(hDlg, IDC_PROGRESS)));
            ASSERT_EQ(nStopQuestions, 1);
            EXPECT_GE(nBackAsked, 499);
            EXPECT_LT(nBackAsked, kFiles);
            ASSERT_EQ(m_boxes.size(), 3u);
            EXPECT_EQ(m_boxes[1].str(), "Stop undoing? " + Thousands(nBackAsked) + " of " +
                                            Thousands(kFiles) +
                                            " files have their old names back; the others keep "
                                            "their new names, and Undo can take them back.");
            const int nBack = bYes ? nBackAsked : kFiles;
            const std::string done =
                Thousands(nBack) + " files got their old names back in " + work.Path() + ".";
            EXPECT_EQ(m_boxes[2].str(),
                      bYes ? done + "\nUndo was stopped: " + Thousands(kFiles - nBack) +
                                 " files keep their new names, and Undo can take them back."
                           : done);
            // The files back so far have their old names, the others the run's; each is under
            // one name, with its content.
            EXPECT_EQ(OldNamesIn(EntriesOf(work)), nBack);
            // What a stop left is offered, and the next Undo takes it back.
            ASSERT_EQ(WindowMenuEntryEnabled(hDlg, IDM_UNDOLASTRUN), bYes);
            if (bYes) {
                m_boxes.clear();
                SendMessageW(hDlg, WM_SYSCOMMAND, IDM_UNDOLASTRUN, 0);
                ASSERT_EQ(m_boxes.size(), 2u);
                const UndoQuestion question = ReadUndoQuestion(m_boxes[0].str(), work.Path());
                EXPECT_EQ(question.nFiles, kFiles - nBack) << m_boxes[0].str();
                EXPECT_EQ(renamed.count(question.now), 1u) << question.now;
                EXPECT_EQ(m_boxes[1].str(), Thousands(kFiles - nBack) +
                                                " files got their old names back in " +
                                                work.Path() + ".");
            }
            EXPECT_EQ(EntriesOf(work), m_originals);
            EXPECT_FALSE(WindowMenuEntryEnabled(hDlg, IDM_UNDOLASTRUN));
        });
    }
}

} // namespace
