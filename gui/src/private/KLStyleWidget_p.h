#pragma once
// The private part of the style presets page: the form, the groups model
// (the All row first) and the presets model of the selected group, and the
// connections to the listed presets' signals.

#include "ui_KLStyleWidget.h"

#include <QtCore/QString>

class KLStyle;
class KLStyleGroup;
class KLStyleManager;
class KLStyleWidget;
class QItemSelection;
class QStandardItemModel;

class KLStyleWidgetPrivate
{
public:
    explicit KLStyleWidgetPrivate(KLStyleWidget* owner);

    void Init();
    void UpdateGroups();
    // The uid of the single selected row of the list; null otherwise.
    static QString SelectedUID(const QListView* list);
    void DisconnectStyles();
    void ConnectStyle(KLStyle* style);
    void DisconnectStyle(KLStyle* style);
    void AppendStyle(KLStyle* style);
    // Removes the first row from `from` on whose uid equals uid exactly.
    static void RemoveRow(QStandardItemModel* model, const QString& uid, int from);
    static int FindRow(const QStandardItemModel* model, const QString& uid, int from);

    void NewGroup();
    void DeleteGroup();
    void NewStyle();
    void EditStyle();
    void DeleteStyle();
    void GroupSelectionChanged(const QItemSelection& selected);
    void StyleSelectionChanged(const QItemSelection& selected);
    void GroupRegistered(const QString& uid);
    void GroupUnregistered(const QString& uid);
    void StyleRegistered(const QString& uid);
    void StyleUnregistered(const QString& uid);
    void StyleNameChanged(KLStyle* style, const QString& name);
    void StyleGroupChanged(KLStyle* style);

    KLStyleWidget* owner;
    Ui::StyleWidget form;
    QStandardItemModel* groups = nullptr;
    QStandardItemModel* styles = nullptr;
};
