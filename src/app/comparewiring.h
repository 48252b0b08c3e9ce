// The wiring of the comparison of two versions to the program: the comparison window reads the
// data module's connection and registers, counts its use, writes to test mode's protocol and is
// centred on the main window; and the self-check of a test run compares consecutive versions of
// every act.
#pragma once

namespace kodex {
class tprotocol;
namespace list {
class Tdata;
namespace ui {
class Tfkodex;
}
}  // namespace list
}  // namespace kodex

namespace kodex::app {

// Gives openCompare() (history/ui/tfcompare.h) its context over data and window, with
// protocol (null outside test mode) for the findings of test mode, and registers the
// comparison of consecutive versions for the self-check. All three must outlive every
// comparison opened.
void connectCompare(list::ui::Tfkodex& window, list::Tdata& data, tprotocol* protocol);

}  // namespace kodex::app
