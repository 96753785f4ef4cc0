#pragma once
// The image style panel over the test effects, presets and a document area,
// with readers of what it shows and the document's style.

#include "KLImageStyleWidget.h"
#include "KLStyleProxy.h"
#include "KeloUndoStack.h"
#include "StyleTestSupport.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QListView>
#include <QtWidgets/QToolButton>

namespace StyleTest
{
struct PanelRig
{
    PanelRig()
    {
        panel = std::make_unique<KLImageStyleWidget>();
        panel->resize(320, 640);
        panel->show();
    }
    ~PanelRig() { panel.reset(); }

    QComboBox* Groups() const { return panel->findChild<QComboBox*>(QStringLiteral("m_pGroups")); }
    QListView* Styles() const { return panel->findChild<QListView*>(QStringLiteral("m_pStyles")); }
    QListView* EffectsList() const { return panel->findChild<QListView*>(QStringLiteral("m_pStyleDetails")); }
    QAbstractButton* Button(const char* name) const { return panel->findChild<QAbstractButton*>(QLatin1String(name)); }

    QStringList GroupNames() const
    {
        QStringList names;
        for (int i = 0; i < Groups()->count(); ++i)
            names << Groups()->itemText(i);
        return names;
    }
    QStringList Rows() const
    {
        QStringList names;
        QAbstractItemModel* model = Styles()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            names << model->index(row, 0).data(Qt::UserRole + 1).toString();
        return names;
    }
    // The selected presets' names, comma separated.
    QString Selected() const
    {
        QStringList names;
        for (const QModelIndex& index : Styles()->selectionModel()->selectedIndexes())
            names << index.data(Qt::UserRole + 1).toString();
        return names.join(QLatin1Char(','));
    }
    QModelIndex Row(const QString& name) const
    {
        QAbstractItemModel* model = Styles()->model();
        for (int row = 0; row < model->rowCount(); ++row)
        {
            if (model->index(row, 0).data(Qt::UserRole + 1).toString() == name)
                return model->index(row, 0);
        }
        return {};
    }
    // Picks a preset as a click does.
    void Pick(const QString& name) const
    {
        Styles()->selectionModel()->setCurrentIndex(Row(name), QItemSelectionModel::ClearAndSelect);
    }
    // Which of Save, Save As, Remove preset, Add effect, Remove effect are on.
    QString ButtonStates() const
    {
        QString states;
        for (const char* name : {"m_pSaveStyle", "m_pSaveStyleAs", "m_pRemoveStyle", "m_pAddEffect", "m_pRemoveEffect"})
            states += Button(name)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return states;
    }

    Effects effects;
    Presets presets;
    DocumentFixture fixture;
    Area area;
    std::unique_ptr<KLImageStyleWidget> panel;
};

// A style's effects as text: each effect's uid tail ("a1" for red), bytes
// and flag.
inline QString DescribeEffects(const KLStyleProxy* proxy)
{
    QStringList parts;
    for (int row = 0; row < proxy->rowCount(); ++row)
    {
        const QModelIndex index = proxy->index(row, 0);
        parts << QStringLiteral("%1:%2:%3")
                     .arg(proxy->GetEffectUID(index).chopped(1).right(2), QString::fromLatin1(proxy->GetSessionData(index)))
                     .arg(proxy->IsEnabled(index));
    }
    return parts.join(QLatin1Char(' '));
}

// A style as text: name, uid and effects.
inline QString Describe(const KLStyleProxy* proxy)
{
    return QStringList{proxy->GetStyleName(), proxy->GetStyleUID(), DescribeEffects(proxy)}.join(QLatin1Char('|'));
}

// The undo texts of a stack, the pending one committed first.
inline QStringList Steps(KeloUndoStack* stack)
{
    stack->commit();
    QStringList texts;
    for (int i = 0; i < stack->count(); ++i)
        texts << stack->text(i);
    return texts;
}

// Loads a preset's effects, name and uid into a proxy, or a style of its own.
inline void LoadStyle(KLStyleProxy* proxy, const KLStyle* style, const QString& name, const QString& uid)
{
    proxy->LoadFromStyle(style);
    proxy->SetStyleName(name);
    proxy->SetStyleUID(uid);
}
} // namespace StyleTest
