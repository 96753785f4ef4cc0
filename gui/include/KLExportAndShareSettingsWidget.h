#pragma once
// The settings page of the export dimensions and sizes tables. The user adds,
// edits, removes and reorders entries in working copies of both tables; Accept
// writes them back, Reject discards nothing (the copies go with the page).

#include "gui_export.h"

#include <QtWidgets/QWidget>

class QItemSelection;
class QModelIndex;

class GUI_EXPORT KLExportAndShareSettingsWidget : public QWidget
{
    Q_OBJECT
public:
    explicit KLExportAndShareSettingsWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLExportAndShareSettingsWidget() override;

public slots:
    void Accept();
    void Reject();

private slots:
    void OnAddResolution();
    void OnEditResolution();
    void OnRemoveResolution();
    void OnAddSize();
    void OnEditSize();
    void OnRemoveSize();
    void OnResolutionDblClicked(const QModelIndex& index);
    void OnSizeDblClicked(const QModelIndex& index);
    void OnResolutionSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void OnSizeSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);

private:
    class Private;
    Private* const d;
};
