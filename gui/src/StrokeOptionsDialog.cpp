/*
 * Offers the registered brush tools in a combo box and returns the id of the chosen one. FillTools
 * fills the combo box and toolIds side by side, so a row number in one is the index in the other,
 * and GetCurrentToolID depends on that.
 */
#include "StrokeOptionsDialog.h"

#include "VNBrushPlugin.h"
#include "VNBrushToolManager.h"
#include "ui_StrokeOptionsDialog.h"

#include <QtGui/QIcon>
#include <QtWidgets/QLayout>

StrokeOptionsDialog::StrokeOptionsDialog(QWidget* parent, Qt::WindowFlags)
    : KLDialog(parent, Qt::WindowFlags())
    , form(new Ui::StrokeOptions)
{
    form->setupUi(Content());
    connect(form->buttonBox, &QDialogButtonBox::accepted, this, &KLDialog::Accept);
    connect(form->buttonBox, &QDialogButtonBox::rejected, this, &KLDialog::Reject);
    FillTools();
    if (layout())
        layout()->setSizeConstraint(QLayout::SetFixedSize);
}

StrokeOptionsDialog::~StrokeOptionsDialog() = default;

QString StrokeOptionsDialog::GetCurrentToolID()
{
    // An empty combo box has index -1, which yields an empty id.
    const int row = form->m_pToolCombo->currentIndex();
    if (row < 0 || row >= toolIds.size())
        return QString();
    return toolIds.at(row);
}

void StrokeOptionsDialog::FillTools()
{
    form->m_pToolCombo->clear();
    toolIds.clear();
    // Without a brush tool manager there is nothing to list.
    VNBrushToolManager* manager = VNBrushToolManager::GetInstance();
    if (!manager)
        return;
    const QStringList registered = manager->GetRegistered();
    for (const QString& id : registered)
    {
        // An id without a plugin is skipped before either list grows. With A, B, C registered and
        // no plugin for B, rows 0 and 1 stand for A and C.
        VNBrushPlugin* plugin = manager->GetPlugin(id);
        if (!plugin)
            continue;
        form->m_pToolCombo->addItem(QIcon(plugin->GetIcon()), plugin->GetName());
        toolIds.append(id);
    }
    if (!toolIds.isEmpty())
        form->m_pToolCombo->setCurrentIndex(0);
}
