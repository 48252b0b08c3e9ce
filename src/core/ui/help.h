// Help: one HTML page per topic number, opened in the desktop's browser.
//
// The pages are built into the program. An installation may ship them beside the executable
// (folder "help") or, installed system-wide, in share/kodex/help beside the program's bin/;
// otherwise they are written once per run into the user's private temporary
// folder, because the browser needs files and the program folder may not be writable.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace kodex {
struct tstartup;
}

namespace kodex::ui {

// The topic of the contents page.
inline constexpr char kHelpContentsPage[] = "index.html";

// The folder of the help pages: programFolder + "/help" or programFolder +
// "/../share/kodex/help" (cleaned), the first that holds the contents page, else
// tempFolder + "/help", where the built-in pages are written (once per process). Returns an
// empty string when the pages cannot be written.
QString helpFolder(const tstartup& startup);
// folder + "/<topic>.html" when that page exists, else the contents page.
QString helpPage(const QString& folder, int topic);

// Opens a local document with the desktop (tests replace it so that no browser starts).
using tdocumentopener = std::function<bool(const QString& path)>;
// Sets the opener (an empty function restores the desktop's) and returns the previous one.
tdocumentopener setDocumentOpener(tdocumentopener opener);
// Opens path with the current opener; false for a blank path or when the opener fails.
bool openWithDesktop(const QString& path);

// A help request for a context number: nothing happens for context 0; otherwise activity 40
// is counted and the topic's page opened. Returns whether a page was opened.
bool requestHelp(int context);
// Counts activity 40 and opens the contents page.
bool requestHelpContents();

// F1 in window (a dialog, with whatever control of it has the focus) requests help for topic.
void bindHelpKey(QWidget* window, int topic);

}  // namespace kodex::ui
