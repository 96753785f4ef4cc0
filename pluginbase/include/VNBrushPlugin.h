#pragma once
// A brush tool offered by a plug-in. Besides painting with the mouse it can
// stroke a vector path with its current brush, for the paths panel and the
// path tools.

#include "pluginbase_export.h"
#include "VNPlugin.h"

QT_BEGIN_NAMESPACE
class QPainterPath;
class QPixmap;
QT_END_NAMESPACE

class PLUGINBASE_EXPORT VNBrushPlugin : public VNPlugin
{
    Q_OBJECT
public:
    explicit VNBrushPlugin(QObject* parent = nullptr);

    // Brush.
    InterfaceType GetInterfaceType() const override;

    // The tool's tool-bar pixmap.
    virtual QPixmap GetIcon() = 0;
    // Paints the tool's current brush along the path (document coordinates)
    // in the active document, with its own undo handling.
    virtual void StrokePath(const QPainterPath& path) = 0;
};
