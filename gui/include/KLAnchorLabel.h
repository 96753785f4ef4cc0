#pragma once
// One button of the anchor picker: a push-button face with an arrow that
// spans the whole button. The arrow's direction comes from its type and is
// reversed by the picker's shrink flags.

#include "gui_export.h"

#include <QtGui/QPainterPath>
#include <QtWidgets/QWidget>

class GUI_EXPORT KLAnchorLabel : public QWidget
{
    Q_OBJECT
public:
    // 0 right, 1 left, 2 down, 3 up, 4 down right, 5 up left, 6 down left,
    // 7 up right, 8 no arrow.
    KLAnchorLabel(QWidget* parent, int type);
    ~KLAnchorLabel() override;

    int GetType() const { return m_type; }
    void SetType(int type);
    void SetHorizontal(bool horizontal);
    void SetVertical(bool vertical);
    // The arrow in the unit square, y downwards.
    const QPainterPath& GetArrow() const { return m_arrow; }
    bool IsHovered() const { return m_hovered; }

signals:
    void MouseClicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Rebuild();

    int m_type;
    QPainterPath m_arrow;
    bool m_horizontal = false;
    bool m_vertical = false;
    bool m_hovered = false;
};
