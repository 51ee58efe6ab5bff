// The Qt widgets behind the dialog's controls. Internal to platform/: the dialog code only
// sees them through CWnd and its control classes.
#pragma once

#include "platform/Types.h"
#include "platform/text/String.h"
#include "platform/window/Edit.h"

#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProxyStyle>
#include <QRadioButton>
#include <QValidator>
#include <QWidget>

#include <functional>
#include <vector>

class CDialog;

namespace tolvane {

// Limits an edit to a number of bytes of its UTF-8 text, as the dialog counts lengths. Only the
// user's input is held to it: a text that the program puts in is taken whole, and one that is
// already longer may still be shortened, never lengthened.
class ByteLimitValidator : public QValidator {
public:
    explicit ByteLimitValidator(QObject* parent) : QValidator(parent) {}
    void setLimit(int nBytes) { m_limit = nBytes; }
    int limit() const { return m_limit; }
    void setOverflow(EditOverflow rule) { m_overflow = rule; }
    EditOverflow overflow() const { return m_overflow; }
    // The text the edit holds, before the change that validate is asked about.
    void setCurrentText(const QString& text) { m_current = text; }
    // While set, every text is the program's own.
    void setProgramText(bool bProgram) { m_bProgram = bProgram; }
    State validate(QString& input, int& pos) const override;

private:
    int m_limit = 0; // 0: none
    EditOverflow m_overflow = EditOverflow::Cut;
    QString m_current;
    bool m_bProgram = false;
};

// An edit field whose limit counts bytes.
class EditWidget : public QLineEdit {
    Q_OBJECT
public:
    explicit EditWidget(QWidget* parent);
    void setByteLimit(int nBytes);
    int byteLimit() const { return m_validator->limit(); }
    void setOverflow(EditOverflow rule) { m_validator->setOverflow(rule); }
    // Sets the text as the program does: whole, whatever the limit.
    void putText(const QString& text);

protected:
    // The field's own menu, named, with each entry's key apart from its words.
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    ByteLimitValidator* m_validator;
};

// The simple combo box: edit field above an always-open list, items sorted ignoring case by
// CString::CompareNoCase (never the user's locale). Pressing an item puts its text into the
// edit field; a double click on an item does that first and then emits doubleClicked.
class ComboBoxWidget : public QWidget {
    Q_OBJECT
public:
    explicit ComboBoxWidget(QWidget* parent);

    EditWidget* edit() const { return m_edit; }
    QListWidget* list() const { return m_list; }

    int count() const { return static_cast<int>(m_items.size()); }
    const CString& item(int nIndex) const { return m_items[static_cast<size_t>(nIndex)]; }
    int addItem(const CString& text);
    bool removeItem(int nIndex);
    void clearItems();
    int findExact(int nStart, const CString& text) const;
    // Selects the item and shows its text in the edit field; -1 clears both.
    void select(int nIndex);
    // Selects the next (1) or previous (-1) item, as the arrow keys in the edit field do.
    // false when the list is empty.
    bool stepSelection(int nStep);

signals:
    void doubleClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    EditWidget* m_edit;
    QListWidget* m_list;
    // The items themselves: the list widget only shows them.
    std::vector<CString> m_items;
};

// A group box as the original platform draws it: an etched frame whose top line runs through
// the middle of the title, the title standing on the line.
class GroupBoxWidget : public QGroupBox {
public:
    GroupBoxWidget(const QString& title, QWidget* parent) : QGroupBox(title, parent) {}

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A radio button as the original platform has it: a click on an automatic one checks it and
// never unchecks it, and the dialog clears the rest of its group. Qt's own exclusive groups are
// not used: they would give the checked button a tab stop that the template does not give it.
// The arrow keys go to the next or the previous control of the button's group, which the
// dialog knows.
class RadioButtonWidget : public QRadioButton {
    Q_OBJECT
public:
    RadioButtonWidget(const QString& text, QWidget* parent, bool bAuto,
                      std::function<void(int nStep)> moveInGroup)
        : QRadioButton(text, parent), m_bAuto(bAuto), m_moveInGroup(std::move(moveInGroup)) {
        setAutoExclusive(false);
    }

protected:
    void nextCheckState() override {
        if (m_bAuto) {
            setChecked(true);
        }
    }
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_bAuto;
    std::function<void(int nStep)> m_moveInGroup;
};

// The look of a dialog's check boxes and radio buttons: their box and circle as high as a line
// of the dialog's font, and a small gap before the caption, as on the original platform, so
// that captions measured for it keep their room and a box never outgrows its control.
class DialogControlStyle : public QProxyStyle {
public:
    DialogControlStyle(int nIndicator, int nSpacing, QObject* parent);
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override;

private:
    int m_nIndicator;
    int m_nSpacing;
};

// The top-level window of a dialog.
class DialogWindow : public QDialog {
    Q_OBJECT
public:
    DialogWindow(CDialog* pOwner, QWidget* parent);
    void detach() { m_pOwner = nullptr; }
    void finish(int nResult);
    // True while the window paints itself: a paint context can draw only then.
    bool isPainting() const { return m_bPainting; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

public slots:
    void reject() override;
    void accept() override;

private:
    // Shift+F10 and the Menu key: the context menu of the control that has the focus, which
    // for most controls is the window menu.
    void openContextMenuFromKeyboard();

    CDialog* m_pOwner;
    bool m_bFinishing = false;
    bool m_bPainting = false;
};

} // namespace tolvane
