// The help viewer's text as a screen reader meets it: a document, read as text from its cursor
// on, whose links are links that can be followed, and not a label.
#pragma once

class QTextBrowser;

namespace tolvane {

// Gives the browser the document's account (once per process for the factory, and for this
// browser by its object name).
void ReadAsDocument(QTextBrowser* pBrowser);

} // namespace tolvane
