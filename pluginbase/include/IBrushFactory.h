#pragma once
// The brush factory of the brush presets plug-in. Its plug-in object is both a
// VNPlugin and an IBrushFactory (reach it with dynamic_cast). A brush it makes
// or copies belongs to the caller until it is handed back with ReleaseBrush.

#include "pluginbase_export.h"

#include <QtCore/QSet>
#include <QtCore/QString>

class IBrush;
class IBrushColorDynamics;
class IBrushShapeDynamics;
class IPixmapBrush;

class PLUGINBASE_EXPORT IBrushFactory
{
public:
    virtual ~IBrushFactory();

    // Ids of the registered brush kinds.
    virtual QSet<QString> GetBrushTypes() = 0;
    // A new brush of the kind; null for an unknown kind.
    virtual IBrush* CreateBrush(const QString& typeID) = 0;
    // A copy of the same kind and settings; null for an unknown kind.
    virtual IBrush* CloneBrush(const IBrush* brush) = 0;
    // Destroys a brush this factory made; false for a foreign one.
    virtual bool ReleaseBrush(IBrush* brush) = 0;
    // The facets of a brush, or null for a brush kind without that facet.
    virtual IPixmapBrush* ToPixmapBrush(IBrush* brush) = 0;
    virtual IBrushShapeDynamics* ToShapeDynamics(IBrush* brush) = 0;
    virtual IBrushColorDynamics* ToColorDynamics(IBrush* brush) = 0;

protected:
    IBrushFactory() = default;
    IBrushFactory(const IBrushFactory&) = default;
    IBrushFactory& operator=(const IBrushFactory&) = default;
};
