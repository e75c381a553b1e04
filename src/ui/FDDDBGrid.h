#pragma once

#include <QTableView>

class QTimer;

// Database grid: a table view over a table model whose current row follows the shared
// table's cursor. It publishes the current row as `Row` and reports mouse presses before
// the view moves the current record, so a drag begun there carries the clicked record.
// Its columns fill its width: narrower together than the view, each is widened in proportion
// to what its title and shown cells need.
class TDDDBGrid : public QTableView
{
    Q_OBJECT
public:
    explicit TDDDBGrid(QWidget *parent = nullptr);

    int Row() const;
    void setRow(int row);
    // Over a TableModel, the grid's current row and the table's cursor follow each other.
    void setModel(QAbstractItemModel *model) override;

signals:
    void OnMouseDown(QMouseEvent *event);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fillWidth();

    // Coalesces the model's changes into one fill once they are done.
    QTimer *m_fill;
};
