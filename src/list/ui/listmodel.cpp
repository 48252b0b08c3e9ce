// The act list model.
#include "list/ui/listmodel.h"

#include "list/actlist.h"
#include "list/listcells.h"

namespace kodex::list::ui {

tlistmodel::tlistmodel(QObject* parent) : QAbstractTableModel(parent) {}

// Resetting around the swap makes attached views drop every index into the old list before
// rowCount and data read the new one; nullptr leaves the model with zero rows.
void tlistmodel::setList(const tactlist* list) {
    beginResetModel();
    list_ = list;
    endResetModel();
}

// An empty reset is enough because the model keeps no copy of the rows: the views call rowCount
// and data again and read whatever rows list_ holds now.
void tlistmodel::rowsChanged() {
    beginResetModel();
    endResetModel();
}

// Negative rows, rows at or past rowCount(), and any row while no list is set all give 0.
qint32 tlistmodel::actAt(int row) const {
    if (list_ == nullptr || row < 0 || row >= list_->rowCount()) return 0;
    return list_->row(row).id;
}

int tlistmodel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || list_ == nullptr ? 0 : list_->rowCount();
}

int tlistmodel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(listColumns().size());
}

QVariant tlistmodel::data(const QModelIndex& index, int role) const {
    if (list_ == nullptr || !index.isValid() || index.row() >= list_->rowCount()) return {};
    if (role == Qt::DisplayRole) return listCellText(list_->row(index.row()), index.column());
    // The first column is aligned left and every other column right, each at the top of its cell.
    if (role == Qt::TextAlignmentRole)
        return int((index.column() == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignTop);
    return {};
}

QVariant tlistmodel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    if (role == Qt::DisplayRole) return listColumns()[size_t(section)].title;
    return {};
}

}  // namespace kodex::list::ui
