// The message boxes and sounds of a test, caught: while a guard lives, every box is answered
// by it and recorded, and no window is shown; when it goes, the boxes (or sounds) are handed
// back to the guard that was there before it, or to the real ones.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace tolvane::test {

struct ShownBox {
    std::string text;
    unsigned type;
    int answer;
};

// The usual answers: Yes to the question (MB_YESNO), OK to everything else; or No to it.
int AnswerYesOrOk(const std::string& text, unsigned type);
int AnswerNoOrOk(const std::string& text, unsigned type);
// OK to every box, whatever it asks.
int AnswerOk(const std::string& text, unsigned type);

class ScopedMessageBoxes {
public:
    using Answer = std::function<int(const std::string& text, unsigned type)>;
    explicit ScopedMessageBoxes(Answer answer = AnswerYesOrOk);
    ~ScopedMessageBoxes();
    ScopedMessageBoxes(const ScopedMessageBoxes&) = delete;
    ScopedMessageBoxes& operator=(const ScopedMessageBoxes&) = delete;

    void setAnswer(Answer answer) { m_answer = std::move(answer); }

    // The boxes shown so far, in order; also as a list of their texts and of their types.
    const std::vector<ShownBox>& boxes() const { return m_boxes; }
    const std::vector<std::string>& texts() const { return m_texts; }
    const std::vector<unsigned>& types() const { return m_types; }
    // The texts of the boxes of one type, in order.
    std::vector<std::string> texts(unsigned type) const;
    bool shown(const std::string& text) const;
    void clear();

    // The boxes read as a list.
    std::size_t size() const { return m_boxes.size(); }
    bool empty() const { return m_boxes.empty(); }
    const ShownBox& operator[](std::size_t i) const { return m_boxes[i]; }
    const ShownBox& front() const { return m_boxes.front(); }
    const ShownBox& back() const { return m_boxes.back(); }
    std::vector<ShownBox>::const_iterator begin() const { return m_boxes.begin(); }
    std::vector<ShownBox>::const_iterator end() const { return m_boxes.end(); }

private:
    int answer(const std::string& text, unsigned type);
    void install();

    Answer m_answer;
    std::vector<ShownBox> m_boxes;
    std::vector<std::string> m_texts;
    std::vector<unsigned> m_types;
    ScopedMessageBoxes* m_pPrevious;
};

class ScopedSounds {
public:
    ScopedSounds();
    ~ScopedSounds();
    ScopedSounds(const ScopedSounds&) = delete;
    ScopedSounds& operator=(const ScopedSounds&) = delete;

    // The aliases asked for so far, in order.
    const std::vector<std::string>& sounds() const { return m_sounds; }
    void clear() { m_sounds.clear(); }

private:
    void install();

    std::vector<std::string> m_sounds;
    ScopedSounds* m_pPrevious;
};

} // namespace tolvane::test
