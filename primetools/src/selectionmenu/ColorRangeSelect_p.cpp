#include "ColorRangeSelect_p.h"

ColorRangeSelectPrivate::ColorRangeSelectPrivate(QObject* parent)
    : KLDialogViewToolBase(parent)
{
}

ColorRangeSelectPrivate::~ColorRangeSelectPrivate() = default;

void ColorRangeSelectPrivate::CreateToolBar()
{
}

void ColorRangeSelectPrivate::CreateToolButton()
{
}

void ColorRangeSelectPrivate::CreateToolWidget()
{
}

QCursor ColorRangeSelectPrivate::GetToolCursor()
{
    return QCursor();
}

QWidget* ColorRangeSelectPrivate::GetDialog()
{
    return nullptr;
}

void ColorRangeSelectPrivate::OnDialogOpened()
{
}

void ColorRangeSelectPrivate::OnDialogClosed()
{
}

void ColorRangeSelectPrivate::OnDialogAccepted()
{
}

void ColorRangeSelectPrivate::OnDialogRejected()
{
}
