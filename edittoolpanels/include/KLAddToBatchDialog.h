#pragma once
// The small modal progress dialog through which files and folders enter a
// batch's input list: it scans them off the GUI thread, shows the folder being
// read, the entry just found and a progress bar, offers Cancel, and inserts
// the finished trees into the batch input model before it closes itself.

#include "edittoolpanels_export.h"

#include "KLDialog.h"

#include <QtCore/QPersistentModelIndex>
#include <QtCore/QStringList>

class KLAddToBatchManager;
class KLBatchInputModel;

namespace Ui
{
class AddToBatchDialog;
}

class EDITTOOLPANELS_EXPORT KLAddToBatchDialog : public KLDialog
{
    Q_OBJECT
public:
    // The model is not owned; it must outlive the dialog.
    KLAddToBatchDialog(KLBatchInputModel* model, QWidget* parent);
    ~KLAddToBatchDialog() override;

    // Scans the paths (files and folders alike) and adds the result at the
    // model's top level. Returns once the dialog has closed; Cancel adds nothing.
    void AddFiles(const QStringList& paths);
    void AddFolders(const QStringList& folders);
    // Refreshes one entry: marks whether its path still exists, and rescans a
    // folder whose modification time moved on since the last scan, or always
    // when force is set; the rescanned folder's children are replaced. The
    // dialog is shown only while a rescan runs.
    void Update(const QModelIndex& index, bool force);

private slots:
    void OnRejected();
    void OnFinish();
    void OnUpdateFinish();

private:
    Q_DISABLE_COPY(KLAddToBatchDialog)
    // Hands the scanned trees to the model below parent (freed without a model).
    void InsertResults(const QModelIndex& parent);

    Ui::AddToBatchDialog* m_ui;
    KLBatchInputModel* m_model;
    KLAddToBatchManager* m_manager;
    // The entry an update rescans; invalid until then.
    QPersistentModelIndex m_index;
};
