#include "ColorSampler_p.h"

#include "VNIconHelper.h"

#include <QtGui/QPixmap>

ColorSamplerPrivate::ColorSamplerPrivate(QObject* parent)
    : KLViewToolBase(parent, false)
{
}

ColorSamplerPrivate::~ColorSamplerPrivate() = default;

int ColorSamplerPrivate::GetToolButtonPosition()
{
    return -1;
}

QIcon ColorSamplerPrivate::GetIcon()
{
    return VNIconHelper::DisabledIcon(QPixmap(QStringLiteral("theme:sampler.png")));
}

QString ColorSamplerPrivate::GetName()
{
    return tr("Color sampler tool");
}

void ColorSamplerPrivate::CreateToolBar()
{
}

void ColorSamplerPrivate::CreateToolButton()
{
}

void ColorSamplerPrivate::CreateToolWidget()
{
}

QCursor ColorSamplerPrivate::GetToolCursor()
{
    return QCursor();
}
