#include "VNRedEyeCorrection.h"

VNRedEyeCorrection::VNRedEyeCorrection()
    : VNUserInteractionTool(QStringLiteral("{00000000-0000-0000-0000-000000000010}"), QStringLiteral("RedEye"), 1)
{
}

int VNRedEyeCorrection::GetToolBoxIndex()
{
    return -1;
}

OToolBoxButton* VNRedEyeCorrection::CreateToolButton()
{
    return nullptr;
}

QPixmap VNRedEyeCorrection::GetIcon() const
{
    return QPixmap();
}

QString VNRedEyeCorrection::GetCaption() const
{
    return tr("Healing: Red eyes reduction");
}
