#pragma once
// The path list of the layers panel. While order operations are blocked it
// shows the forbidden cursor and ignores presses and double clicks; a left
// press on empty space clears the selection; and when rows are about to be
// removed it keeps a row selected, the current one or its nearest neighbour.

#include "gui_export.h"

#include <QtWidgets/QListView>

class GUI_EXPORT PathListView : public QListView
{
    Q_OBJECT
public:
    explicit PathListView(QWidget* parent = nullptr);

public slots:
    void OnBlockOrderOperations(bool block);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

protected slots:
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

private:
    bool m_blocked = false;
};
