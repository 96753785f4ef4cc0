#pragma once
// The stage of the dialog tests: a main window with the document area, the
// tests' document manager, the tool group and the "A&djust" menu, factory
// documents opened in real views, and the closing of modal boxes when they
// turn up.

#include "AdjustmentsTestSupport.h"
#include "DocumentFixture.h"
#include "KLDialog.h"
#include "KLDocumentArea.h"
#include "KLDocumentLockers.h"
#include "KLDocumentModel.h"
#include "KLMdiArea.h"
#include "KLMdiSubWindow.h"
#include "TestDocumentManager.h"
#include "VNDocumentView.h"
#include "VNMenuManager.h"
#include "VNToolGroupManager.h"

#include <QtCore/QItemSelectionModel>
#include <QtCore/QTimer>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>

#include <memory>

namespace AdjustmentsTest
{
class DialogStage
{
public:
    DialogStage()
    {
        VNAdjustmentManager::InitInstance();
        VNToolGroupManager::InitInstance();
        VNMenuManager::InitInstance();
        menu.reset(VNMenuManager::CreateMenu(VNMenuManager::AdjustMenu, QStringLiteral("A&djust")));
        mdi = new KLMdiArea(&window);
        area = new KLDocumentArea(&window);
        window.setCentralWidget(area);
        window.resize(1000, 800);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qWarning("The stage's window was not exposed.");
        manager = std::make_unique<TestDocumentManager>(area, &list);
    }
    ~DialogStage()
    {
        delete area;
        manager.reset();
        menu.reset();
        VNMenuManager::ReleaseInstance();
        VNToolGroupManager::ReleaseInstance();
        VNAdjustmentManager::ReleaseInstance();
    }
    DialogStage(const DialogStage&) = delete;
    DialogStage& operator=(const DialogStage&) = delete;

    // A document of one or more layers holding the pattern, opened in a view
    // that becomes the active one, its first layer row selected.
    KLDocumentInterface* Open(DocumentFixture& documents, const QSize& size, int layers = 1)
    {
        KLDocumentInterface* document = documents.Create();
        document->SetSize(size);
        for (int i = 0; i < layers; ++i)
            document->AddLayer(QStringLiteral("Layer %1").arg(i + 1), Pattern(size.width(), size.height()));
        if (!manager->AddDocument(document, QString(), QByteArray()))
            return nullptr;
        SelectRows(document, {0});
        return document;
    }

    VNDocumentView* ViewOf(KLDocumentInterface* document) const
    {
        KLMdiSubWindow* subWindow = SubWindowOf(area, document);
        auto* widget = subWindow ? qobject_cast<VNDocumentWidget*>(subWindow->GetWidget()) : nullptr;
        return widget ? widget->GetView() : nullptr;
    }

    void SelectRows(KLDocumentInterface* document, const QList<int>& rows)
    {
        VNDocumentView* view = ViewOf(document);
        QItemSelectionModel* selection = view->GetLayerSelection();
        selection->clearSelection();
        for (int row : rows)
            selection->select(view->GetModel()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    static Image LayerPixels(KLDocumentInterface* document, uint layer)
    {
        KLDocumentLayerLockerForRead locker(document, layer);
        return *document->GetLayerImage(layer);
    }

    static KLMdiSubWindow* SubWindowOf(KLDocumentArea* area, KLDocumentInterface* document)
    {
        for (KLMdiSubWindow* subWindow : area->SubWindows())
        {
            auto* widget = qobject_cast<VNDocumentWidget*>(subWindow->GetWidget());
            if (widget && widget->GetView()->GetModel()->GetDocument() == document)
                return subWindow;
        }
        return nullptr;
    }

    QMainWindow window;
    KLMdiArea* mdi = nullptr;
    KLDocumentArea* area = nullptr;
    KLDocumentsComboBox list;
    std::unique_ptr<TestDocumentManager> manager;
    std::unique_ptr<QMenu> menu;
};

// Closes every modal box that turns up and keeps its text.
class ModalCloser : public QObject
{
public:
    ModalCloser()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* dialog = qobject_cast<KLDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            QStringList texts;
            for (QLabel* label : dialog->findChildren<QLabel*>())
                texts << label->text();
            for (QTextBrowser* text : dialog->findChildren<QTextBrowser*>())
                texts << text->toPlainText();
            shown << texts.join(QLatin1Char('|'));
            dialog->Reject();
        });
        m_timer.start(10);
    }
    QStringList shown;

private:
    QTimer m_timer;
};
} // namespace AdjustmentsTest
