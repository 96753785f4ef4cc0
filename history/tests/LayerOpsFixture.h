#pragma once
// What the layer operation tests share: a view of a document (its layers
// model, the selection model over it and an undo stack that writes command
// data to files, waited for before each undo and redo) and a snapshot of
// every layer's attributes and pixels.

#include "TestAdjustment.h"
#include "DocumentSnapshot.h"
#include "HistoryFixture.h"
#include "KLDocumentModel.h"
#include "KeloUndoStack.h"
#include "VNAdjustmentManager.h"

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QDir>
#include <QtCore/QItemSelectionModel>
#include <QtCore/QSemaphore>
#include <QtCore/QThread>

#include <algorithm>

class LayerOpsView
{
public:
    LayerOpsView(KLDocumentInterface* document, const QString& folder)
        : document(document)
    {
        model.SetDocument(document);
        stack.setTemporaryFolder(QDir(folder));
    }
    ~LayerOpsView()
    {
        HistoryFixture::WaitForJobs();
        stack.clear();
        HistoryFixture::WaitForJobs();
        model.SetDocument(nullptr);
    }
    LayerOpsView(const LayerOpsView&) = delete;
    LayerOpsView& operator=(const LayerOpsView&) = delete;

    // The data is written out first, so the step reads it back from its file.
    void Undo()
    {
        HistoryFixture::WaitForJobs();
        stack.undo();
    }
    void Redo()
    {
        HistoryFixture::WaitForJobs();
        stack.redo();
    }

    QList<int> SelectedRows() const
    {
        QList<int> rows;
        for (const QModelIndex& index : selection.selectedIndexes())
            rows.append(index.row());
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    void Select(const QList<int>& rows)
    {
        selection.clear();
        for (int row : rows)
            selection.select(model.index(row, 0), QItemSelectionModel::Select);
    }

    KLDocumentInterface* document;
    KLDocumentModel model;
    QItemSelectionModel selection{&model};
    KeloUndoStack stack{nullptr};
};

// Every layer's attributes beside the pixels of DocumentSnapshot.
struct LayerOpsSnapshot
{
    DocumentSnapshot pixels;
    QStringList names;
    QStringList texts;
    QList<int> kinds;
    QList<double> opacities;
    QList<unsigned int> blendModes;
    QList<unsigned int> locks;
    QList<int> maskFlags;

    static LayerOpsSnapshot Take(KLDocumentInterface* document)
    {
        LayerOpsSnapshot taken;
        taken.pixels = DocumentSnapshot::Take(document);
        for (unsigned int index = 1; index < document->GetLayersCount(); ++index)
        {
            taken.names << document->GetLayerName(index);
            taken.kinds << int(document->GetLayerType(index));
            taken.texts << document->GetLayerText(index);
            taken.opacities << document->GetRequestedOpacity(index);
            taken.blendModes << document->GetBlendingMode(index);
            taken.locks << document->GetLockFlags(index);
            bool maskType = false;
            if (document->HasMask(index))
                document->GetMaskType(index, maskType);
            taken.maskFlags << (int(document->HasMask(index)) | int(document->GetMaskEnabled(index)) << 1 |
                                int(document->GetMaskLinked(index)) << 2 | int(maskType) << 3);
        }
        return taken;
    }

    bool operator==(const LayerOpsSnapshot& other) const
    {
        return pixels == other.pixels && names == other.names && texts == other.texts && kinds == other.kinds &&
               opacities == other.opacities && blendModes == other.blendModes && locks == other.locks &&
               maskFlags == other.maskFlags;
    }
};

// Holds the document's parameter thread (which applies opacities) until
// Release or the end of the scope.
class LayerOpsParameterHold
{
public:
    explicit LayerOpsParameterHold(KLDocumentInterface* document)
    {
        for (QThread* thread : document->findChildren<QThread*>())
        {
            if (QLatin1String(thread->metaObject()->className()) == QLatin1String("KLDocumentParamProxy"))
                m_thread = thread;
        }
        if (!m_thread)
            return;
        QMetaObject::invokeMethod(
            QAbstractEventDispatcher::instance(m_thread),
            [this] {
                m_held.release();
                m_gate.acquire();
            },
            Qt::QueuedConnection);
        m_held.acquire();
    }
    ~LayerOpsParameterHold() { Release(); }
    LayerOpsParameterHold(const LayerOpsParameterHold&) = delete;
    LayerOpsParameterHold& operator=(const LayerOpsParameterHold&) = delete;

    bool Holding() const { return m_thread && !m_released; }
    void Release()
    {
        if (m_thread && !m_released)
            m_gate.release();
        m_released = true;
    }

private:
    QThread* m_thread = nullptr;
    QSemaphore m_held;
    QSemaphore m_gate;
    bool m_released = false;
};

// A test adjustment registered with the adjustment manager while it lives.
// Declared before the test's HistoryFixture, so that the documents and their
// adjustment layers go first.
class LayerOpsAdjustments
{
public:
    LayerOpsAdjustments()
    {
        VNAdjustmentManager::InitInstance();
        VNAdjustmentManager::GetInstance()->Register(&adjustment);
    }
    ~LayerOpsAdjustments()
    {
        VNAdjustmentManager::GetInstance()->Unregister(adjustment.GetUID());
        VNAdjustmentManager::ReleaseInstance();
    }
    LayerOpsAdjustments(const LayerOpsAdjustments&) = delete;
    LayerOpsAdjustments& operator=(const LayerOpsAdjustments&) = delete;

    TestAdjustment adjustment;
};
