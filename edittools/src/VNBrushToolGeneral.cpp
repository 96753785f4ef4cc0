#include "VNBrushToolGeneral.h"

VNBrushToolGeneral::VNBrushToolGeneral(const QString& uid, const QString& name, const QString& iconPath,
                                       const QString& caption, const QString& presetFileName)
    : VNUserInteractionTool(uid, name, 1)
    , m_caption(caption)
    , m_iconPath(iconPath)
    , m_presetFileName(presetFileName)
{
}

VNBrushToolGeneral::~VNBrushToolGeneral() = default;

QPixmap VNBrushToolGeneral::GetIcon()
{
    return QPixmap();
}

void VNBrushToolGeneral::StrokePath(const QPainterPath&)
{
}

QString VNBrushToolGeneral::GetCaption() const
{
    return m_caption;
}
