/*
 * Holds the tool buttons in a two-column grid, with the colour widget and two spacers in fixed
 * rows below them. One shared panel is created by InitInstance and handed out by GetInstance,
 * which gives null before that and after the release. The show and hide events keep the checkable
 * visibility action in step with the panel.
 */
#include "OToolBoxWidget.h"

#include "OToolBoxButton.h"

#include <QtGui/QHideEvent>
#include <QtGui/QShowEvent>
#include <QtWidgets/QAction>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QSpacerItem>

namespace {
// Rows below the 38 rows of buttons.
constexpr int kToolBoxTopSpacerRow = 38;
constexpr int kToolBoxColourRow = 39;
constexpr int kToolBoxBottomSpacerRow = 40;
// The three fixed items that follow the buttons in the grid.
constexpr int kToolBoxFixedItems = 3;
}

OToolBoxWidget* OToolBoxWidget::m_pInstance = nullptr;

OToolBoxWidget::OToolBoxWidget(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QGridLayout(this))
    , m_visibilityAction(new QAction(tr("Tool box"), this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addItem(new QSpacerItem(0, 10, QSizePolicy::Expanding, QSizePolicy::Fixed), kToolBoxTopSpacerRow, 0, 1, 3,
                      Qt::AlignCenter);
    m_layout->addItem(new QSpacerItem(0, 10, QSizePolicy::Minimum, QSizePolicy::Expanding), kToolBoxBottomSpacerRow, 0,
                      1, 2, Qt::AlignCenter);
    m_visibilityAction->setCheckable(true);
}

// A panel deleted with its parent leaves no dangling instance behind.
OToolBoxWidget::~OToolBoxWidget()
{
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

void OToolBoxWidget::InitInstance(QWidget* parent)
{
    // Later calls keep the existing panel, and their parent is ignored.
    if (!m_pInstance)
        m_pInstance = new OToolBoxWidget(parent);
}

OToolBoxWidget* OToolBoxWidget::GetInstance()
{
    return m_pInstance;
}

void OToolBoxWidget::ReleaseInstance()
{
    delete m_pInstance;
    m_pInstance = nullptr;
}

void OToolBoxWidget::AddToolButton(OToolBoxButton* button, int position)
{
    if (!button || position < 0)
        return;
    // Positions run left to right and then down: position 5 goes to row 2, column 1.
    m_layout->addWidget(button, position / 2, position % 2);
}

void OToolBoxWidget::AddToolButton(OToolBoxButton* button)
{
    // The next free position is the number of grid items less the fixed ones, so the colour widget
    // has to be added first. With it the first button gets 3 - 3 = 0; without it 2 - 3 = -1, which
    // the other overload ignores.
    AddToolButton(button, m_layout->count() - kToolBoxFixedItems);
}

void OToolBoxWidget::RemoveButton(OToolBoxButton*)
{
}

void OToolBoxWidget::AddBackgroundForegroundWidget(QWidget* widget)
{
    if (!widget)
        return;
    m_layout->addWidget(widget, kToolBoxColourRow, 0, 1, 2, Qt::AlignCenter);
}

QAction* OToolBoxWidget::GetVisibilityAction() const
{
    return m_visibilityAction;
}

void OToolBoxWidget::SetVisibilityChecked(bool checked)
{
    // The action only reflects what has already happened to the panel, so its signals are held
    // back and no listener takes the change for a user's request.
    const QSignalBlocker silent(m_visibilityAction);
    m_visibilityAction->setChecked(checked);
}

void OToolBoxWidget::showEvent(QShowEvent* event)
{
    SetVisibilityChecked(true);
    event->accept();
}

void OToolBoxWidget::hideEvent(QHideEvent* event)
{
    SetVisibilityChecked(false);
    event->accept();
}
