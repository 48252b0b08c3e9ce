// The periodicals tree: the whole collection the way it was published, periodical, year,
// issue and act, built once from one query over every act and its first text.
#pragma once

#include <QString>
#include <vector>

namespace kodex::db {
class Transaction;
}

namespace kodex::sidewin {

// The value of a grouping node (periodical, year, issue); an act node carries its act
// identifier when the act has text and kNoText when it has none.
constexpr qint32 kGroupNode = -1;
constexpr qint32 kNoText = 0;

struct tdigestnode {
    QString text;
    qint32 value = kGroupNode;
    std::vector<tdigestnode> children;
};

// Builds the tree from the data database (tr active): acts published on or after the date
// from which their periodical is covered, periodicals in code order, years newest first,
// issues and acts by number. A periodical, year or issue of 0 gives no node; its rows hang
// one level up. Raises db::Error.
std::vector<tdigestnode> buildDigest(db::Transaction& tr);

}  // namespace kodex::sidewin
