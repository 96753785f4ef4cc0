// Batch files of the batch view: save, save under a new name, load into the
// view's document, clear, and the modification state behind Save Batch.

#include "private/KLBatchViewPrivate.h"

#include "KLBatchDocument.h"
#include "KLBatchInputModel.h"
#include "KLBatchOutputSettings.h"
#include "KLMessageBox.h"
#include "KLStyle.h"
#include "KLStyleProxy.h"
#include "VNApplication.h"
#include "VNFileDialog.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QTextStream>

namespace
{
const char* const BatchFileCodec = "UTF-8";
// The suffix of the batch file type that Load Batch lists.
const QString BatchFileSuffix = QStringLiteral("batch");
} // namespace

QString KLBatchView::Private::GetBatchFolder() const
{
    return VNApplication::GetBatchPathOpen();
}

bool KLBatchView::Private::SaveBatch()
{
    if (!m_pDocument)
        return false;
    const QString path = m_pDocument->GetFileName();
    if (path.isEmpty())
        return SaveBatchAs();
    if (!WriteBatch(path))
        return false;
    m_pDocument->SetModificationState(0);
    return true;
}

bool KLBatchView::Private::SaveBatchAs()
{
    if (!m_pDocument)
        return false;
    const QString path = VNFileDialog::GetSaveFileName(
        KLBatchView::tr("Batch save as"), GetBatchFolder(), KLBatchView::tr("Batches (*.batch)"),
        QFileInfo(m_pDocument->GetDocumentName()).completeBaseName(), nullptr, BatchFileSuffix);
    if (path.isEmpty())
        return false;
    VNApplication::SetBatchPathOpen(QFileInfo(path).absolutePath());
    if (!WriteBatch(path))
        return false;
    m_pDocument->SetFileName(path);
    m_pDocument->SetDocumentName(QFileInfo(path).fileName());
    m_pDocument->SetModificationState(0);
    return true;
}

// The batch text replaces the file only once all of it is written, so a
// failed write (a full disk) leaves the old file as it was.
bool KLBatchView::Private::WriteBatch(const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    m_pOwner->SyncStyle();
    {
        QTextStream stream(&file);
        stream.setCodec(BatchFileCodec);
        stream << m_pDocument->Serialize();
        stream.flush();
        if (stream.status() != QTextStream::Ok)
        {
            file.cancelWriting();
            return false;
        }
    }
    return file.commit();
}

// A text that is not a batch ends the load with a message saying why: the
// batch, its names and its state stay as they were.
void KLBatchView::Private::LoadBatch()
{
    if (!m_pDocument)
        return;
    const QString path = VNFileDialog::GetOpenFileName(KLBatchView::tr("Batch open"), GetBatchFolder(),
                                                       KLBatchView::tr("Batches (*.batch)"));
    if (path.isEmpty())
        return;
    VNApplication::SetBatchPathOpen(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QTextStream stream(&file);
    stream.setCodec(BatchFileCodec);
    if (!m_pDocument->Deserialize(stream.readAll()))
    {
        KLMessageBox::Warning(m_pOwner, KLBatchView::tr("Warning"),
                              KLBatchView::tr("Batch file \"%1\" cannot be loaded: %2")
                                  .arg(QDir::toNativeSeparators(path), m_pDocument->GetReadError()),
                              KLMessageBox::Close, KLMessageBox::Close);
        return;
    }
    m_pDocument->SetFileName(path);
    m_pDocument->SetDocumentName(QFileInfo(path).fileName());
    m_pOwner->UpdateStyle();
    RefreshInputs(false);
    m_pDocument->SetModificationState(0);
}

// The view counts a change only from 0 to 1.
void KLBatchView::Private::MarkModified()
{
    if (m_pDocument && m_pDocument->ModificationState() == 0)
        m_pDocument->SetModificationState(1);
}

void KLBatchView::OnBatchSave()
{
    d->SaveBatch();
}

void KLBatchView::OnBatchSaveAs()
{
    d->SaveBatchAs();
}

void KLBatchView::OnBatchLoad()
{
    d->LoadBatch();
}

// Empties the batch but keeps its modification state: the document raises it
// itself on every change of its inputs and output settings.
void KLBatchView::OnBatchClear()
{
    KLBatchDocument* document = d->m_pDocument;
    if (!document)
        return;
    const int state = document->ModificationState();
    if (KLBatchInputModel* inputs = document->GetInputModel())
        inputs->removeRows(0, inputs->rowCount());
    if (KLStyle* style = document->GetStyle())
    {
        style->Clear();
        d->m_pEffectsProxy->LoadFromStyle(style);
        d->m_pProcessingProxy->LoadFromStyle(style);
    }
    if (KLBatchOutputSettings* settings = document->GetOutputSettings())
        settings->RestoreDefault();
    document->SetModificationState(state);
}

void KLBatchView::OnDocumentStateChanged(int state)
{
    d->m_settings.m_pSave->setEnabled(state != 0);
}
