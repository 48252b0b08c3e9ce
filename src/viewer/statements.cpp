// Prepared statements kept for a batch job.
#include "viewer/statements.h"

namespace kodex::viewer {

db::Statement& tstatementcache::prepared(const QString& sql) {
    // Linear search on the exact SQL text; each statement sits behind a unique_ptr at a fixed
    // address, so references handed out earlier survive the vector growing.
    for (auto& [text, statement] : statements_)
        if (text == sql) return *statement;
    auto statement = std::make_unique<db::Statement>(tr_);
    statement->prepare(sql);
    statements_.emplace_back(sql, std::move(statement));
    return *statements_.back().second;
}

tcontextstatement::tcontextstatement(const tviewercontext& context, const QString& sql) {
    if (context.statements != nullptr) {
        statement_ = &context.statements->prepared(sql);
        return;
    }
    // Without a cache the statement is prepared anew on every construction and freed with this
    // object.
    own_.emplace(*context.data);
    own_->prepare(sql);
    statement_ = &*own_;
}

}  // namespace kodex::viewer
