// The back and forward history of a viewer: saved document states and an index h that splits
// them into the states behind the current one (below h) and those ahead of it (from h on).
//
// Going back and forward swaps the current state with a saved one instead of copying, so a
// step costs nothing however large the documents are; only a push copies the current state.
#pragma once

#include <vector>

#include "viewer/zone.h"

namespace kodex::viewer {

class thistory {
  public:
    // Saves a copy of current as the newest state behind it, dropping every forward state.
    void push(const txzonerec& current);
    // When a state lies behind: swaps current with the nearest one and returns true; else
    // false and nothing changes.
    bool back(txzonerec& current);
    // When a state lies ahead: swaps current with the nearest one and returns true; else
    // false and nothing changes.
    bool forward(txzonerec& current);

    bool canBack() const { return index_ > 0; }
    bool canForward() const { return index_ < states_.size(); }
    // The index h: the number of states behind the current one.
    size_t index() const { return index_; }
    // Every saved state, behind and ahead, for reuse by loading.
    const std::vector<txzonerec>& states() const { return states_; }
    void clear();

  private:
    std::vector<txzonerec> states_;
    size_t index_ = 0;
};

}  // namespace kodex::viewer
