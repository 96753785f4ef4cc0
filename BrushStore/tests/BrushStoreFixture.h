/*
 * Gives a test the real plug-in's factory and ties the life of the brushes to one object. The
 * constructor loads the file, creates the plug-ins and picks out the factory; Make and Clone
 * record what they return, and the destructor undoes it all in reverse. If loading fails the
 * pointers stay null and Make returns null, so a test should check Factory() or the brush first.
 */
#pragma once
// The built brush plug-in file opened with QPluginLoader, its root building
// the factory as the application's loader does; the brushes of a test are
// made by that factory and released again at the end of the test.

#include "IBrush.h"
#include "IBrushColorDynamics.h"
#include "IBrushFactory.h"
#include "IBrushShapeDynamics.h"
#include "IPixmapBrush.h"
#include <QtGui/QPainterPath>
#include <QtGui/QImage>
#include "VNIPluginContainer.h"
#include "VNPlugin.h"

#include <QtCore/QPluginLoader>
#include <QtTest/QTest>

#include <memory>
#include <vector>

namespace BrushStoreTest
{
inline const QString RoundKind = QStringLiteral("{00000000-0000-0000-0000-000000000001}");
inline const QString PixmapKind = QStringLiteral("{00000000-0000-0000-0000-000000000002}");
inline const QString SoftRoundKind = QStringLiteral("{00000000-0000-0000-0000-000000000003}");

class LoadedBrushStore
{
public:
    LoadedBrushStore()
        : m_loader(QStringLiteral(BRUSHSTORE_PLUGIN_FILE))
    {
        m_root = qobject_cast<VNIPluginContainer*>(m_loader.instance());
        if (!m_root)
            return;
        m_root->CreatePlugins();
        // The factory plug-in is found by its id, which is the same as the pixmap brush's kind id.
        for (VNPlugin* plugin : m_root->GetPlugins())
            if (plugin->GetUID() == PixmapKind)
            {
                m_plugin = plugin;
                m_factory = dynamic_cast<IBrushFactory*>(plugin);
            }
    }
    ~LoadedBrushStore()
    {
        // The order matters: the brushes need the factory to release them, and the factory's code
        // is gone once the library is unloaded.
        ReleaseAll();
        if (m_root)
            m_root->ReleasePlugins();
        m_loader.unload();
    }
    LoadedBrushStore(const LoadedBrushStore&) = delete;
    LoadedBrushStore& operator=(const LoadedBrushStore&) = delete;

    IBrushFactory* Factory() const { return m_factory; }
    VNPlugin* Plugin() const { return m_plugin; }
    QObject* Root() { return m_loader.instance(); }

    // A brush of the kind, released with the fixture.
    IBrush* Make(const QString& kind)
    {
        // A brush made here belongs to the fixture. A test that releases a brush itself should
        // create it through Factory(), or it would be handed to ReleaseBrush again at the end.
        IBrush* brush = m_factory ? m_factory->CreateBrush(kind) : nullptr;
        if (brush)
            m_brushes.push_back(brush);
        return brush;
    }
    IBrush* Clone(const IBrush* source)
    {
        IBrush* brush = m_factory ? m_factory->CloneBrush(source) : nullptr;
        if (brush)
            m_brushes.push_back(brush);
        return brush;
    }
    void ReleaseAll()
    {
        // The list can only hold brushes if there was a factory, so the pointer needs no check
        // here.
        for (IBrush* brush : m_brushes)
            m_factory->ReleaseBrush(brush);
        m_brushes.clear();
    }

private:
    QPluginLoader m_loader;
    VNIPluginContainer* m_root = nullptr;
    VNPlugin* m_plugin = nullptr;
    IBrushFactory* m_factory = nullptr;
    std::vector<IBrush*> m_brushes;
};

// Casts across to another interface of the same object; the result is null if the brush does not
// implement it.
inline IBrushShapeDynamics* Shape(IBrush* brush)
{
    return dynamic_cast<IBrushShapeDynamics*>(brush);
}
inline IBrushColorDynamics* Colors(IBrush* brush)
{
    return dynamic_cast<IBrushColorDynamics*>(brush);
}
inline IPixmapBrush* Pixmap(IBrush* brush)
{
    return dynamic_cast<IPixmapBrush*>(brush);
}
} // namespace BrushStoreTest
