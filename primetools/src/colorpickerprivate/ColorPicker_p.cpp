#include "ColorPicker_p.h"

#include "VNIconHelper.h"

#include <QtGui/QPixmap>

ColorPickerPrivate::ColorPickerPrivate(QObject* parent)
    : KLViewToolBase(parent, false)
{
}

ColorPickerPrivate::~ColorPickerPrivate() = default;

int ColorPickerPrivate::GetToolButtonPosition()
{
    return -1;
}

QIcon ColorPickerPrivate::GetIcon()
{
    return VNIconHelper::DisabledIcon(QPixmap(QStringLiteral("theme:picker.png")));
}

QString ColorPickerPrivate::GetName()
{
    return tr("Color picker tool");
}

void ColorPickerPrivate::CreateToolBar()
{
}

void ColorPickerPrivate::CreateToolButton()
{
}

void ColorPickerPrivate::CreateToolWidget()
{
}

QCursor ColorPickerPrivate::GetToolCursor()
{
    return QCursor();
}
