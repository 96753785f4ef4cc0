#pragma once
// Removes red casts inside a rectangle that the user drags over a raster
// layer. It lives in the healing group button only.

#include "VNUserInteractionTool.h"

#include <QtGui/QPixmap>

class VNRedEyeCorrection : public VNUserInteractionTool
{
    Q_OBJECT
public:
    VNRedEyeCorrection();

    int GetToolBoxIndex() override;
    OToolBoxButton* CreateToolButton() override;

    // The picture of the healing group entry; empty for now.
    QPixmap GetIcon() const;
    QString GetCaption() const;

private:
    Q_DISABLE_COPY(VNRedEyeCorrection)
};
