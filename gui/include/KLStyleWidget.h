#pragma once
// The page that manages the stored style presets outside any document: the
// style groups (headed by "All") and the presets of the selected group, with
// buttons to create and delete groups and to create, edit and delete presets.
// Every action changes the stored presets at once; the lists follow the style
// manager's signals.

#include "gui_export.h"

#include <QtWidgets/QWidget>

class KLStyleGroup;
class KLStyleWidgetPrivate;
class QItemSelection;
class QModelIndex;

class GUI_EXPORT KLStyleWidget : public QWidget
{
    Q_OBJECT
public:
    explicit KLStyleWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLStyleWidget() override;

private slots:
    void OnNewGroup();
    void OnDeleteGroup();
    void OnNewStyle();
    void OnEditStyle();
    void OnDeleteStyle();
    void OnStyleDoubleClicked(const QModelIndex& index);
    void OnGroupSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void OnStyleSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void OnNewGroupRegistered(const QString& uid);
    void OnGroupUnregistered(const QString& uid);
    void OnNewStyleRegistered(const QString& uid);
    void OnStyleUnregistered(const QString& uid);
    void OnStyleNameChanged(const QString& name);
    void OnStyleGroupChanged(KLStyleGroup* group);

private:
    friend class KLStyleWidgetPrivate;
    KLStyleWidgetPrivate* const d;
};
