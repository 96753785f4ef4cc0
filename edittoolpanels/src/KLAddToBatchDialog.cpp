#include "KLAddToBatchDialog.h"

#include "KLAddToBatchManager.h"
#include "KLBatchInputModel.h"
#include "KLLatestProgressRelay.h"
#include "KLLatestTextRelay.h"
#include "ui_AddToBatchDialog.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace
{
// The time as the model stores it: text to the second.
QDateTime AddToBatchTextTime(const QDateTime& time)
{
    return QDateTime::fromString(time.toString(Qt::TextDate), Qt::TextDate);
}
} // namespace

KLAddToBatchDialog::KLAddToBatchDialog(KLBatchInputModel* model, QWidget* parent)
    : KLDialog(parent)
    , m_ui(new Ui::AddToBatchDialog)
    , m_model(model)
    , m_manager(new KLAddToBatchManager(this))
{
    m_ui->setupUi(Content());
    connect(m_ui->m_pCancelBtn, &QPushButton::clicked, this, &KLDialog::Reject);
    connect(this, &KLDialog::Rejected, this, &KLAddToBatchDialog::OnRejected);
    // Queued, so that they are handled inside Exec's loop even when the scan
    // ends before the dialog is shown. The entry found and the progress are
    // reported for every path scanned, the folder for every folder: only the
    // latest of each reaches its widget, once per pass.
    connect(m_manager, &KLAddToBatchManager::ReadyAt, new KLLatestTextRelay(m_ui->m_pFile, this),
            &KLLatestTextRelay::SetText);
    connect(m_manager, &KLAddToBatchManager::ScanFinished, this, &KLAddToBatchDialog::OnFinish, Qt::QueuedConnection);
    connect(m_manager, &KLAddToBatchManager::NewFolder, new KLLatestTextRelay(m_ui->m_pFolder, this),
            &KLLatestTextRelay::SetText);
    auto* progress = new KLLatestProgressRelay(m_ui->m_pProgress, this);
    connect(m_manager, &KLAddToBatchManager::ProgressChanged, progress, &KLLatestProgressRelay::SetRange);
    connect(m_manager, &KLAddToBatchManager::Progress, progress, &KLLatestProgressRelay::SetValue);
    setMinimumSize(sizeHint());
    setMaximumSize(sizeHint());
}

KLAddToBatchDialog::~KLAddToBatchDialog()
{
    delete m_ui;
}

void KLAddToBatchDialog::AddFiles(const QStringList& paths)
{
    m_manager->ScanFiles(paths);
    Exec();
}

void KLAddToBatchDialog::AddFolders(const QStringList& folders)
{
    m_manager->ScanFolders(folders);
    Exec();
}

void KLAddToBatchDialog::Update(const QModelIndex& index, bool force)
{
    // An invalid index would stand for the model's whole top level.
    if (!m_model || !index.isValid())
        return;
    const QString path = m_model->data(index, KLBatchInputModel::PathRole).toString();
    const QFileInfo info(path);
    const bool exists = info.exists();
    m_model->setData(index, exists, KLBatchInputModel::ExistsRole);
    if (!info.isDir())
    {
        m_model->setData(index, exists ? path : tr("%1 (not exists)").arg(path), Qt::ToolTipRole);
        if (m_model->data(index, KLBatchInputModel::TypeRole).toInt() == 0)
            m_model->removeRows(0, m_model->rowCount(index), index);
        return;
    }
    m_model->setData(index, path, Qt::ToolTipRole);
    const QDateTime stored =
        QDateTime::fromString(m_model->data(index, KLBatchInputModel::ModificationRole).toString(), Qt::TextDate);
    if (!(stored < AddToBatchTextTime(info.lastModified())) && !force)
        return;
    QStringList files;
    QStringList folders;
    ScanFunctor::ListFolder(QDir(path), ScanFunctor::NameFilters(), &files, &folders);
    m_index = index;
    disconnect(m_manager, &KLAddToBatchManager::ScanFinished, this, &KLAddToBatchDialog::OnFinish);
    connect(m_manager, &KLAddToBatchManager::ScanFinished, this, &KLAddToBatchDialog::OnUpdateFinish,
            Qt::QueuedConnection);
    m_manager->SetScannedFolder(path);
    m_manager->ScanFiles(files + folders);
    Exec();
}

void KLAddToBatchDialog::OnRejected()
{
    m_manager->Cancel();
}

void KLAddToBatchDialog::OnFinish()
{
    InsertResults(QModelIndex());
    Accept();
}

void KLAddToBatchDialog::OnUpdateFinish()
{
    // An entry removed meanwhile leaves an invalid index, which would stand
    // for the whole list.
    if (m_index.isValid())
    {
        const QString path = m_model->data(m_index, KLBatchInputModel::PathRole).toString();
        m_model->removeRows(0, m_model->rowCount(m_index), m_index);
        m_model->setData(m_index, QFileInfo(path).lastModified().toString(Qt::TextDate),
                         KLBatchInputModel::ModificationRole);
        InsertResults(m_index);
    }
    else
    {
        qDeleteAll(m_manager->TakeResults());
    }
    Accept();
}

void KLAddToBatchDialog::InsertResults(const QModelIndex& parent)
{
    const QList<KLBatchInputModel::Node*> roots = m_manager->TakeResults();
    if (!m_model)
    {
        qDeleteAll(roots);
        return;
    }
    for (KLBatchInputModel::Node* root : roots)
        m_model->InsertBranch(root, parent);
}
