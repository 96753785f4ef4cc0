#pragma once
// The root object of the prime-tools plug-in file. CreatePlugins builds the
// tool container and the tools of the tool table in order, hands each to the
// application as a plug-in object, attaches them, makes the tool-box button
// that the colour tools share and loads the tools' settings; ReleasePlugins
// saves the settings and tears everything down again.

#include "VNPluginContainer.h"
#include "VNPrimeToolTable.h"

#include <QtCore/QPointer>

class VNButtonsContainer;
class VNOldToolContainer;

class VNPrimeTools : public VNPluginContainer
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "prime tools/1.0")
public:
    // Over the table of the prime tools.
    VNPrimeTools();
    // Over another table.
    explicit VNPrimeTools(QList<VNPrimeToolRow> table);
    // Deletes the shared button if it is still there.
    ~VNPrimeTools() override;

    void CreatePlugins() override;
    // A second call finds nothing to do.
    void ReleasePlugins() override;

    VNOldToolContainer* GetContainer() const;
    VNButtonsContainer* GetSharedButton() const;

private:
    Q_DISABLE_COPY(VNPrimeTools)
    void MakeSharedButton(const QList<QPair<QObject*, QObject*>>& tools);

    QList<VNPrimeToolRow> m_table;
    VNOldToolContainer* m_container = nullptr;
    // Once registered, the button is a child of the tool box, which may go first.
    QPointer<VNButtonsContainer> m_sharedButton;
};
