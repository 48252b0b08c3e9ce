// The back and forward history of a viewer.
#include "viewer/history.h"

#include <utility>

namespace kodex::viewer {

void thistory::push(const txzonerec& current) {
    // Dropping the forward states first and copy-constructing the new one avoids making an
    // empty document only to overwrite it.
    while (states_.size() > index_) states_.pop_back();
    states_.push_back(current);
    ++index_;
}

bool thistory::back(txzonerec& current) {
    if (index_ == 0) return false;
    --index_;
    std::swap(current, states_[index_]);
    return true;
}

bool thistory::forward(txzonerec& current) {
    if (index_ >= states_.size()) return false;
    std::swap(current, states_[index_]);
    ++index_;
    return true;
}

void thistory::clear() {
    states_.clear();
    index_ = 0;
}

}  // namespace kodex::viewer
