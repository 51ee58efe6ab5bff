/*
 * Catches message boxes and sounds for as long as a guard object lives, answering each box through
 * a callback and recording what was asked. Guards nest: a new one takes over the handler and
 * remembers the guard it replaced, and its destructor hands control back. They must therefore end
 * in reverse order of their creation.
 */
#include "support/Boxes.h"

#include "platform/MessageBox.h"
#include "platform/Sound.h"

#include <algorithm>

namespace tolvane::test {

namespace {
// The guards that hold the seams now; each remembers the one it replaced.
ScopedMessageBoxes* g_pBoxes = nullptr;
ScopedSounds* g_pSounds = nullptr;
} // namespace

// The whole type is compared, so MB_YESNO combined with another flag gets IDOK.
int AnswerYesOrOk(const std::string&, unsigned type) {
    return type == MB_YESNO ? IDYES : IDOK;
}

int AnswerNoOrOk(const std::string&, unsigned type) {
    return type == MB_YESNO ? IDNO : IDOK;
}

int AnswerOk(const std::string&, unsigned) {
    return IDOK;
}

ScopedMessageBoxes::ScopedMessageBoxes(Answer answer)
    : m_answer(std::move(answer)), m_pPrevious(g_pBoxes) {
    install();
}

ScopedMessageBoxes::~ScopedMessageBoxes() {
    g_pBoxes = m_pPrevious;
    if (m_pPrevious) {
        m_pPrevious->install();
    } else {
        // The outermost guard has nothing to return to, so an empty handler is set in place of the
        // lambda holding its pointer.
        SetMessageBoxHandler({});
    }
}

void ScopedMessageBoxes::install() {
    g_pBoxes = this;
    // The lambda keeps a bare pointer to this guard, so the guard must stay at its address while
    // installed.
    SetMessageBoxHandler(
        [this](const CString& text, unsigned type) { return answer(text.str(), type); });
}

int ScopedMessageBoxes::answer(const std::string& text, unsigned type) {
    // Recorded before it is answered, so that an answer may look at the boxes so far.
    m_boxes.push_back(ShownBox{text, type, 0});
    m_texts.push_back(text);
    m_types.push_back(type);
    const std::size_t nShown = m_boxes.size();
    const int nAnswer = m_answer(text, type);
    // If the answer cleared a lone record, the size is 0 instead of 1 and back() would have no
    // element.
    if (m_boxes.size() == nShown) { // unless the answer has cleared the record
        m_boxes.back().answer = nAnswer;
    }
    return nAnswer;
}

std::vector<std::string> ScopedMessageBoxes::texts(unsigned type) const {
    std::vector<std::string> result;
    for (const ShownBox& box : m_boxes) {
        if (box.type == type) {
            result.push_back(box.text);
        }
    }
    return result;
}

bool ScopedMessageBoxes::shown(const std::string& text) const {
    return std::find(m_texts.begin(), m_texts.end(), text) != m_texts.end();
}

// All three vectors are emptied together because answer() fills them in step.
void ScopedMessageBoxes::clear() {
    m_boxes.clear();
    m_texts.clear();
    m_types.clear();
}

ScopedSounds::ScopedSounds() : m_pPrevious(g_pSounds) {
    install();
}

ScopedSounds::~ScopedSounds() {
    g_pSounds = m_pPrevious;
    if (m_pPrevious) {
        m_pPrevious->install();
    } else {
        SetSoundHandler({});
    }
}

void ScopedSounds::install() {
    g_pSounds = this;
    SetSoundHandler([this](const CString& alias) { m_sounds.push_back(alias.str()); });
}

} // namespace tolvane::test
