// One unit of profile work: a transaction of its own on the profile database, started here,
// committed by commit(), and rolled back when the unit ends without a commit (an exception
// passes through), so that a failed operation leaves nothing behind.
#pragma once

#include "db/firebird.h"

namespace kodex::userdata {

class twork {
  public:
    explicit twork(db::Database& database) : tr(database) { tr.start(); }
    ~twork() {
        if (tr.isActive()) {
            try {
                tr.rollback();
            } catch (...) {
                // Nothing more can be undone; the caller already has the first failure.
            }
        }
    }
    twork(const twork&) = delete;
    twork& operator=(const twork&) = delete;
    void commit() { tr.commit(); }

    db::Transaction tr;
};

}  // namespace kodex::userdata
