// Real windows in tests: the message boxes themselves (no answering hook), and whether a window
// takes input while another one is open.
#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPoint>

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace tolvane::test {

// Whether a mouse press on the widget, handed to its window as the window system hands it
// over, reaches the widget: false while a modal window blocks that window.
bool TakesClick(QWidget* target);

// What a real message box showed, read from inside its own modal loop.
struct SeenBox {
    std::string text;      // as the box holds it
    std::string labelText; // as its label shows it
    Qt::TextFormat format; // of its label
    QWidget* owner;        // the window it belongs to, or null
    Qt::WindowModality modality;
    bool textInsideBox; // the whole text laid out inside the box
    int lines;          // that the label's text takes, wrapped lines included
};

// While the object lives, every real message box that opens is looked at, handed to `inside`
// (which may look at other windows meanwhile), and then answered with the first of `answers`
// that it has, else with its Esc button.
class RealBoxes : public QObject {
public:
    explicit RealBoxes(std::vector<QMessageBox::StandardButton> answers = {},
                       std::function<void(QMessageBox&)> inside = {});
    ~RealBoxes() override;
    RealBoxes(const RealBoxes&) = delete;
    RealBoxes& operator=(const RealBoxes&) = delete;

    const std::vector<SeenBox>& seen() const { return m_seen; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void answer(QMessageBox* box);

    std::vector<QMessageBox::StandardButton> m_answers;
    std::function<void(QMessageBox&)> m_inside;
    std::vector<SeenBox> m_seen;
};

} // namespace tolvane::test
