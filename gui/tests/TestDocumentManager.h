/*
 * Adds documents to a real list and sub-window area, so tests can drive both without a main
 * window. AddDocument() builds a widget, fills the list's top row, shows the sub-window and stores
 * path and format in m_records. The path methods answer from that hash, keyed by document pointer,
 * while GetCurrentDocument() and SubwindowOf() go from sub-window through widget, view and model.
 * The batch methods are stubs that refuse.
 */
#pragma once
// The tests' document manager: what the main window does when a document or
// batch is added, without the main window (list entry, document widget in a
// maximised sub-window, fitted but never above 100 %), and the path records.

#include "KLDocumentArea.h"
#include "KLDocumentInterface.h"
#include "KLDocumentManager.h"
#include "KLDocumentModel.h"
#include "KLDocumentSubwindow.h"
#include "KLDocumentsComboBox.h"
#include "VNDocumentView.h"
#include "VNDocumentWidget.h"

#include <QtCore/QFileInfo>
#include <QtCore/QHash>

class TestDocumentManager : public KLDocumentManager
{
public:
    TestDocumentManager(KLDocumentArea* area, KLDocumentsComboBox* list)
        : KLDocumentManager(area, nullptr)
        , m_area(area)
        , m_list(list)
    {
    }

    bool AddBatchDocument(KLBatchDocument*, const QString&) override { return false; }

    bool AddDocument(KLDocumentInterface* document, const QString& path, const QByteArray& format) override
    {
        // Refused before anything is created, so a false return leaves list, area and records as
        // they were.
        if (!document || document->GetLayersCount() == 0)
            return false;
        auto* widget = new VNDocumentWidget(m_area);
        widget->setAttribute(Qt::WA_MouseTracking);
        VNDocumentView* view = widget->GetView();
        // The new entry takes row 0 and pushes older ones down; the calls below all address row 0,
        // so nothing may be inserted in between.
        m_list->InsertItem(0);
        view->SetDocument(document);
        m_list->SetDocumentName(0, QFileInfo(document->GetDocumentName()).completeBaseName());
        m_list->SetChecked(0, false);
        m_list->SetDocumentPointer(0, document);
        // The thumbnail comes from the view's model, so SetDocument() has to run first.
        m_list->SetThumbnail(0, view->GetModel()->GetDocumentThumbnail());
        auto* subwindow = new KLDocumentSubwindow(nullptr);
        subwindow->setAttribute(Qt::WA_DeleteOnClose);
        subwindow->setAttribute(Qt::WA_MouseTracking);
        subwindow->SetWidget(widget);
        m_area->AddSubWindow(subwindow);
        subwindow->ShowMaximized();
        view->FitSizeToViewPort();
        // A small image fitted to a large viewport would be magnified, for example to 3.0; it goes
        // back to its actual size instead.
        if (view->GetScale() > 1.0)
            view->ActualPixels();
        m_records.insert(document, qMakePair(path, format));
        // destroyed() comes from the QObject destructor, so the pointer serves here as a key and
        // is not dereferenced. The row is looked up afresh because later additions have shifted
        // it.
        QObject::connect(document, &QObject::destroyed, this, [this, document] {
            m_records.remove(document);
            const int index = m_list->IndexOf(document);
            if (index >= 0)
                m_list->RemoveItem(index);
        });
        return true;
    }

    bool SetBatchDocumentPath(KLBatchDocument*, const QString&) override { return false; }
    bool SetDocumentPath(KLDocumentInterface* document, const QString& path, const QByteArray& format) override
    {
        // Without this check operator[] would create a record for a document that was never added.
        if (!m_records.contains(document))
            return false;
        m_records[document] = qMakePair(path, format);
        return true;
    }
    bool GetBatchDocumentPath(KLBatchDocument*, QString&) override { return false; }
    bool GetDocumentPath(KLDocumentInterface* document, QString& path, QByteArray& format) override
    {
        // On false, path and format keep the caller's values.
        if (!m_records.contains(document))
            return false;
        path = m_records.value(document).first;
        format = m_records.value(document).second;
        return true;
    }
    KLDocumentInterface* GetCurrentDocument() override
    {
        KLMdiSubWindow* active = m_area->ActiveSubWindow();
        auto* widget = active ? qobject_cast<VNDocumentWidget*>(active->GetWidget()) : nullptr;
        return widget ? widget->GetView()->GetModel()->GetDocument() : nullptr;
    }
    KLBatchDocument* GetCurrentBatchDocument() override { return nullptr; }
    QString MakeNewDocumentName() override { return QString(); }

    KLDocumentSubwindow* SubwindowOf(KLDocumentInterface* document) const
    {
        for (KLMdiSubWindow* subwindow : m_area->SubWindows())
        {
            auto* widget = qobject_cast<VNDocumentWidget*>(subwindow->GetWidget());
            if (widget && widget->GetView()->GetModel()->GetDocument() == document)
                return qobject_cast<KLDocumentSubwindow*>(subwindow);
        }
        return nullptr;
    }

private:
    KLDocumentArea* m_area;
    KLDocumentsComboBox* m_list;
    QHash<KLDocumentInterface*, QPair<QString, QByteArray>> m_records;
};
