#pragma once
// Shows the rows of any item model as text lines, as a grid of small or
// large thumbnails, or as list rows with a thumbnail and a text. The current
// row is framed; the view selects nothing by rectangle.

#include "gui_export.h"

#include <QtWidgets/QAbstractItemView>

class GUI_EXPORT KeloListView : public QAbstractItemView
{
    Q_OBJECT
    Q_PROPERTY(ViewMode viewMode READ GetViewMode WRITE SetViewMode)
    Q_PROPERTY(int spacing READ GetSpacing WRITE SetSpacing)
public:
    enum ViewMode
    {
        TextOnly = 0,
        SmallThumbnail = 1,
        LargeThumbnail = 2,
        SmallList = 3,
        LargeList = 4
    };
    Q_ENUM(ViewMode)

    explicit KeloListView(QWidget* parent);
    ~KeloListView() override;

    void SetViewMode(KeloListView::ViewMode mode);
    KeloListView::ViewMode GetViewMode() const;
    void SetSpacing(int spacing);
    int GetSpacing() const;

    void setModel(QAbstractItemModel* model) override;
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;

private:
    QRect GetItemRect() const;
    int GetRealHeight() const;
    int GetRealWidth() const;
    // Cells per line.
    int PerLine() const;
    bool IsThumbnailMode() const;
    int ImageSide() const;
    void UpdateScrollRanges();
    void UpdatePointer(const QPoint& point);

    ViewMode m_mode = SmallList;
    int m_spacing = 3;
};
