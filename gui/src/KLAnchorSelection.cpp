/*
 * Offers a three by three grid of arrow buttons for picking an anchor, numbered 0 to 8 row by row,
 * so a state is row * 3 + column. A click runs the handler of its cell, which goes through
 * SetState; the StateChanged signal then leads back into OnStateChanged, which picks the function
 * that redraws the arrows around the new anchor. Changes made by code through SetState take the
 * same path, so the arrows follow them too. The shrink flags are passed to the buttons and reverse
 * arrows without touching the state.
 */
#include "KLAnchorSelection.h"

#include "KLAnchorLabel.h"

#include <QtWidgets/QGridLayout>

#include <algorithm>
#include <cstdlib>

namespace
{
// The arrow type pointing in a direction of one step, indexed by (dy + 1) * 3 + (dx + 1).
const int kAnchorArrowTypes[9] = {5, 3, 7, 1, 8, 0, 6, 2, 4};
} // namespace

KLAnchorSelection::KLAnchorSelection(QWidget* parent)
    : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    grid->setSpacing(1);
    grid->setContentsMargins(2, 2, 2, 2);
    typedef void (KLAnchorSelection::*Slot)();
    // The order is that of the cells: entry i serves row i / 3, column i % 3, and its handler must
    // set state i.
    const Slot handlers[9] = {&KLAnchorSelection::OnLeftTop,     &KLAnchorSelection::OnCenterTop,
                           &KLAnchorSelection::OnRightTop,    &KLAnchorSelection::OnLeftCenter,
                           &KLAnchorSelection::OnCenterCenter, &KLAnchorSelection::OnRightCenter,
                           &KLAnchorSelection::OnLeftBottom,  &KLAnchorSelection::OnCenterBottom,
                           &KLAnchorSelection::OnRightBottom};
    for (int i = 0; i < 9; ++i) {
        auto* button = new KLAnchorLabel(this, 0);
        grid->addWidget(button, i / 3, i % 3);
        m_buttons.append(button);
        connect(button, &KLAnchorLabel::MouseClicked, this, handlers[i]);
    }
    // The connection has to exist before the emit below, which gives the buttons their first real
    // arrows in place of the type 0 they were created with.
    connect(this, &KLAnchorSelection::StateChanged, this, &KLAnchorSelection::OnStateChanged);
    // The centre is stored directly because SetState would return without a signal if the member
    // already held 4.
    m_state = 4;
    emit StateChanged(4);
}

KLAnchorSelection::~KLAnchorSelection() = default;

KLAnchorSelection::State KLAnchorSelection::GetState() const
{
    return m_state;
}

void KLAnchorSelection::SetState(KLAnchorSelection::State state)
{
    // Choosing the current anchor again sends no signal, so listeners hear about real changes
    // only.
    if (state == m_state)
        return;
    m_state = state;
    emit StateChanged(state);
}

void KLAnchorSelection::ShrinkHorizontal(bool shrink)
{
    if (shrink == m_shrinkHorizontal)
        return;
    m_shrinkHorizontal = shrink;
    // The flag goes to all buttons, whatever they show now. Each label remembers it and applies it
    // again when a later anchor change gives it another type.
    for (KLAnchorLabel* button : qAsConst(m_buttons))
        button->SetHorizontal(shrink);
}

void KLAnchorSelection::ShrinkVertical(bool shrink)
{
    if (shrink == m_shrinkVertical)
        return;
    m_shrinkVertical = shrink;
    for (KLAnchorLabel* button : qAsConst(m_buttons))
        button->SetVertical(shrink);
}

void KLAnchorSelection::OnLeftTop() { SetState(0); }
void KLAnchorSelection::OnCenterTop() { SetState(1); }
void KLAnchorSelection::OnRightTop() { SetState(2); }
void KLAnchorSelection::OnLeftCenter() { SetState(3); }
void KLAnchorSelection::OnCenterCenter() { SetState(4); }
void KLAnchorSelection::OnRightCenter() { SetState(5); }
void KLAnchorSelection::OnLeftBottom() { SetState(6); }
void KLAnchorSelection::OnCenterBottom() { SetState(7); }
void KLAnchorSelection::OnRightBottom() { SetState(8); }

void KLAnchorSelection::OnStateChanged(int state)
{
    typedef void (KLAnchorSelection::*Operation)();
    // Indexed by state, so the entries must keep the row by row order of the cells.
    constexpr Operation operations[9] = {
        &KLAnchorSelection::LeftTopState,     &KLAnchorSelection::CenterTopState,
        &KLAnchorSelection::RightTopState,    &KLAnchorSelection::LeftCenterState,
        &KLAnchorSelection::CenterCenterState, &KLAnchorSelection::RightCenterState,
        &KLAnchorSelection::LeftBottomState,  &KLAnchorSelection::CenterBottomState,
        &KLAnchorSelection::RightBottomState};
    // The value becomes an array index below. One outside the grid leaves the arrows as they were.
    if (state < 0 || state > 8)
        return;
    (this->*operations[state])();
}

// These functions split a state into row and column: state 5, for example, is row 1, column 2.
void KLAnchorSelection::LeftTopState() { ArrowsAround(0, 0); }
void KLAnchorSelection::CenterTopState() { ArrowsAround(0, 1); }
void KLAnchorSelection::RightTopState() { ArrowsAround(0, 2); }
void KLAnchorSelection::LeftCenterState() { ArrowsAround(1, 0); }
void KLAnchorSelection::CenterCenterState() { ArrowsAround(1, 1); }
void KLAnchorSelection::RightCenterState() { ArrowsAround(1, 2); }
void KLAnchorSelection::LeftBottomState() { ArrowsAround(2, 0); }
void KLAnchorSelection::CenterBottomState() { ArrowsAround(2, 1); }
void KLAnchorSelection::RightBottomState() { ArrowsAround(2, 2); }

void KLAnchorSelection::ArrowsAround(int anchorRow, int anchorColumn)
{
    for (int i = 0; i < m_buttons.size(); ++i) {
        const int dy = i / 3 - anchorRow;
        const int dx = i % 3 - anchorColumn;
        // True for the up to eight cells touching the anchor, diagonals included. The anchor
        // itself has distance 0 and cells two steps away have 2; both get type 8, no arrow.
        const bool neighbour = std::max(std::abs(dx), std::abs(dy)) == 1;
        // With the anchor at row 0, column 0, cell 4 gives dy = 1 and dx = 1, index 8 and type 4,
        // which points down-right, away from the anchor. The neighbour test keeps the index within
        // 0 to 8.
        m_buttons[i]->SetType(neighbour ? kAnchorArrowTypes[(dy + 1) * 3 + (dx + 1)] : 8);
    }
}
