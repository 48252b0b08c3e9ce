// The act list as a table model: the rows tactlist read, in its order, seven columns.
//
// The model holds no copy of the rows; it is reset whenever the list rereads them (a new
// filter or order), which keeps 25,000 rows as cheap as 25.
#pragma once

#include <QAbstractTableModel>

namespace kodex::list {
class tactlist;
}

namespace kodex::list::ui {

class tlistmodel : public QAbstractTableModel {
    Q_OBJECT

  public:
    explicit tlistmodel(QObject* parent = nullptr);

    // The list shown (nullptr: none); resets the model.
    void setList(const tactlist* list);
    const tactlist* list() const { return list_; }
    // The rows were reread: resets the model.
    void rowsChanged();
    // The act of a row, 0 outside the rows.
    qint32 actAt(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    const tactlist* list_ = nullptr;
};

}  // namespace kodex::list::ui
