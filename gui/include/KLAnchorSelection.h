#pragma once
// The anchor picker of the canvas size: a 3 by 3 grid of buttons. The chosen
// button is the point that stays in place; its neighbours show arrows in the
// directions the canvas grows, or towards the anchor where it shrinks.

#include "gui_export.h"

#include <QtCore/QList>
#include <QtWidgets/QWidget>

class KLAnchorLabel;

class GUI_EXPORT KLAnchorSelection : public QWidget
{
    Q_OBJECT
public:
    // The anchor numbered row by row: 0 left top ... 4 centre ... 8 right bottom.
    typedef int State;

    explicit KLAnchorSelection(QWidget* parent);
    ~KLAnchorSelection() override;

    State GetState() const;
    void SetState(KLAnchorSelection::State state);
    void ShrinkHorizontal(bool shrink);
    void ShrinkVertical(bool shrink);

signals:
    void StateChanged(int state);

private slots:
    void OnLeftTop();
    void OnCenterTop();
    void OnRightTop();
    void OnLeftCenter();
    void OnCenterCenter();
    void OnRightCenter();
    void OnLeftBottom();
    void OnCenterBottom();
    void OnRightBottom();
    void OnStateChanged(int state);

private:
    void LeftTopState();
    void CenterTopState();
    void RightTopState();
    void LeftCenterState();
    void CenterCenterState();
    void RightCenterState();
    void LeftBottomState();
    void CenterBottomState();
    void RightBottomState();
    // Points the buttons around the anchor cell away from it.
    void ArrowsAround(int anchorRow, int anchorColumn);

    QList<KLAnchorLabel*> m_buttons;
    State m_state = -1;
    bool m_shrinkHorizontal = false;
    bool m_shrinkVertical = false;
};
