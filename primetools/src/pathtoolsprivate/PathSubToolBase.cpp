/*
 * Supplies the sub-tools with empty toolbar, button and widget creation, and keeps the form and
 * bar pointers handed in from outside. Neither pointer is deleted here, and a form that was never
 * set is allowed for in GetPathOperation.
 */
#include "PathSubToolBase.h"

#include "ui_PathsToolBar.h"

PathSubToolBase::PathSubToolBase(QObject* parent)
    : KLViewToolBase(parent, false)
{
    // Registering the pointer type by name lets ToolWantActivate carry it through a queued
    // connection too.
    qRegisterMetaType<PathSubToolBase*>("PathSubToolBase*");
}

PathSubToolBase::~PathSubToolBase() = default;

int PathSubToolBase::GetToolButtonPosition()
{
    return -1;
}

void PathSubToolBase::CreateToolBar()
{
}

void PathSubToolBase::CreateToolButton()
{
}

void PathSubToolBase::CreateToolWidget()
{
}

QCursor PathSubToolBase::GetToolCursor()
{
    return QCursor();
}

QWidget* PathSubToolBase::GetSubToolBar()
{
    return m_subToolBar;
}

void PathSubToolBase::SetToolBarForm(Ui::PathsToolBar* form)
{
    m_form = form;
}

Ui::PathsToolBar* PathSubToolBase::GetToolBarForm() const
{
    return m_form;
}

void PathSubToolBase::SetSubToolBar(QWidget* bar)
{
    m_subToolBar = bar;
}

int PathSubToolBase::GetPathOperation() const
{
    if (!m_form)
        return 0;
    if (m_form->m_pUnitePBtn->isChecked())
        return 1;
    if (m_form->m_pIntersectPBtn->isChecked())
        return 3;
    if (m_form->m_pSubtractPBtn->isChecked())
        return 2;
    if (m_form->m_pExcludePBtn->isChecked())
        return 4;
    return 0;
}
