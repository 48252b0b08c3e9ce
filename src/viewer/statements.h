// Prepared statements kept for the life of a batch job over one transaction.
//
// Preparing a statement costs the embedded engine far more than running it: opening a version
// prepares three statements and trying its links one for every link, which made preparing
// two thirds of the self-check's time. A job that opens many versions keeps one cache and
// gives it to the engine in its context; every SQL text is then prepared once.
#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "db/firebird.h"
#include "viewer/context.h"

namespace kodex::viewer {

class tstatementcache {
  public:
    // tr must outlive the cache.
    explicit tstatementcache(db::Transaction& tr) : tr_(tr) {}

    // The statement of sql, prepared on first use. A statement must not be asked for again
    // while its cursor is still needed: asking does not close it, but executing it does.
    db::Statement& prepared(const QString& sql);

  private:
    db::Transaction& tr_;
    std::vector<std::pair<QString, std::unique_ptr<db::Statement>>> statements_;
};

// A prepared statement of sql in the context's data transaction: the cached one when the
// context has a cache, else one of its own that lives as long as this object.
class tcontextstatement {
  public:
    tcontextstatement(const tviewercontext& context, const QString& sql);
    db::Statement& operator*() { return *statement_; }
    db::Statement* operator->() { return statement_; }

  private:
    std::optional<db::Statement> own_;
    db::Statement* statement_ = nullptr;
};

}  // namespace kodex::viewer
