#pragma once
// The stage of the filter dialog tests: a main window with the document area,
// the tests' document manager, the adjustment registry, the tool group and the
// "Filter" menu, factory documents opened in real views, a gaussian blur filter
// whose dialog may hold a gated widget, and the closing of modal boxes when
// they turn up.

#include "DocumentFixture.h"
#include "FilterTestSupport.h"
#include "KLDialog.h"
#include "KLDocumentArea.h"
#include "KLDocumentLockers.h"
#include "KLDocumentModel.h"
#include "KLFilterConstants.h"
#include "KLFilterWidget.h"
#include "KLGaussianBlurFilter.h"
#include "KLMdiArea.h"
#include "KLMdiSubWindow.h"
#include "TestDocumentManager.h"
#include "VNDocumentView.h"
#include "VNMenuManager.h"
#include "VNToolGroupManager.h"

#include <QtConcurrent/QtConcurrent>
#include <QtCore/QItemSelectionModel>
#include <QtCore/QSemaphore>
#include <QtCore/QTimer>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QMenu>

#include <memory>
#include <stdexcept>

namespace FilterTest
{
class DialogStage
{
public:
    DialogStage()
    {
        VNAdjustmentManager::InitInstance();
        VNToolGroupManager::InitInstance();
        VNMenuManager::InitInstance();
        menu.reset(VNMenuManager::CreateMenu(VNMenuManager::FilterMenu, QStringLiteral("Filter")));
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

// A filter widget whose computation fills the source with its marker once the
// gate lets it through (or throws, when asked); told to stop, it returns at once.
class GatedFilterWidget : public KLFilterWidget
{
public:
    GatedFilterWidget()
        : KLFilterWidget(true)
    {
        GetUIContent()->setWindowTitle(QStringLiteral("Gated"));
    }
    ~GatedFilterWidget() override { gate.release(1000); }

    void Reset() override {}

    void StartWatching(QFutureWatcher<Image>* watcher) override
    {
        const quint32 value = marker;
        const bool fail = throwing;
        Image source = SourceImage();
        watcher->setFuture(QtConcurrent::run([this, source, value, fail]() mutable {
            while (!gate.tryAcquire(1, 5))
            {
                QReadLocker locker(&GetDataGuard());
                if (GetNewData())
                    return source;
            }
            if (fail)
                throw std::runtime_error("gated computation failed");
            source.Fill(KLRGBA32i(value));
            return source;
        }));
    }

    void Edit() { emit DataChanged(); }

    QSemaphore gate;
    quint32 marker = 0xFF00FF00u;
    bool throwing = false;
};

// The gaussian blur filter with the gated widget in its dialog.
class GatedGaussianBlurFilter : public KLGaussianBlurFilter
{
public:
    VNAdjustmentWidget* CreateSessionWidget(const QString& session) override
    {
        if (session != Filter::BaseSessionID)
            return KLGaussianBlurFilter::CreateSessionWidget(session);
        gated = new GatedFilterWidget;
        SetSessionWidget(session, gated);
        return gated;
    }
    GatedFilterWidget* gated = nullptr;
};

template <class T>
std::unique_ptr<T> DialogFilter()
{
    auto filter = std::make_unique<T>();
    filter->CreateMenuAction();
    filter->CreateBaseSession();
    return filter;
}

// Closes every modal dialog that turns up and keeps its texts.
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
} // namespace FilterTest
