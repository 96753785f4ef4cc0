#pragma once
// A plug-in object: one tool, image file plug-in, adjustment, filter, brush
// factory or brush tool that a plug-in file hands to the application through
// its container.

#include "pluginbase_export.h"

#include <QtCore/QObject>
#include <QtCore/QString>

class PLUGINBASE_EXPORT VNPlugin : public QObject
{
    Q_OBJECT
public:
    enum InterfaceType
    {
        Tool = 1,
        ImageFile = 2,
        Brush = 3
    };

    // Tool unless a derived kind says otherwise; adjustments and filters keep it.
    virtual InterfaceType GetInterfaceType() const;
    virtual QString GetName() = 0;
    // The plug-in object's own version number.
    virtual int GetVersion() = 0;
    // A GUID string in braces.
    virtual QString GetUID() = 0;

    // The version of the product the plug-in interfaces belong to.
    unsigned GetProductVersion() const;

protected:
    explicit VNPlugin(QObject* parent = nullptr);
    ~VNPlugin() override;
};
