#pragma once
// The transformation worker on a shown view: a factory document with its
// layers, the thread started and its work object made, a barrier that waits
// until the worker has handled every request posted so far, the direct
// rendering the previews must match, and a document that throws or blocks
// on demand where a factory document cannot fail. The tool itself on a shown
// view, driven by the mouse, with the numbers and the frame it shows.

#include "CompositeProbe.h"
#include "ControlNode.h"
#include "KLDocumentModel.h"
#include "KLDocumentLockers.h"
#include "KLTransformImage.h"
#include "DocumentFixture.h"
#include "StubDocument.h"
#include "VNDocumentView.h"
#include "VNDocumentWidget.h"
#include "ViewToolMouseSupport.h"
#include "transformationtoolprivate/TransformationThread.h"
#include "transformationtoolprivate/TransformationTool.h"
#include "transformationtoolprivate/TransformationTool_p.h"
#include "transformationtoolprivate/TransformationWorkObject.h"

#include <QtCore/QItemSelectionModel>
#include <QtCore/QSemaphore>
#include <QtGui/QPolygonF>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include <atomic>
#include <functional>
#include <memory>

namespace TransformationTest
{
using Image = KLDocumentInterface::Image;

// Returns once the worker of thread has handled every request posted before.
inline void DrainWorker(const TransformationThread& thread)
{
    QMetaObject::invokeMethod(thread.GetWorkObject(), [] {}, Qt::BlockingQueuedConnection);
}

// A copy of the pixels of the layer of the index.
inline Image LayerOf(KLDocumentInterface* document, int index)
{
    KLDocumentLayerLockerForRead locker(document, uint(index));
    const Image* image = document->GetLayerImage(uint(index));
    return image ? *image : Image();
}

// The worker, started, with its work object made.
struct StartedWorker
{
    StartedWorker()
        : thread(nullptr)
    {
        thread.start();
        if (!QTest::qWaitFor([this] { return thread.GetWorkObject() != nullptr; }, VARNEX_TRY_TIMEOUT_MS))
            qWarning("transformation worker not running");
    }
    StartedWorker(const StartedWorker&) = delete;
    StartedWorker& operator=(const StartedWorker&) = delete;

    TransformationThread::WorkObject* Work() const { return thread.GetWorkObject(); }
    void Drain() const { DrainWorker(thread); }

    TransformationThread thread;
};

// A shown view over a new factory document whose raster layers of the canvas
// size are given top first, and the worker.
struct WorkerBench
{
    explicit WorkerBench(const QSize& size = QSize(40, 30), const QList<quint32>& colours = {0xFF406080u})
        : widget(new VNDocumentWidget)
        , document(fixture.CreateWithLayers(size, colours))
    {
        widget->resize(300, 200);
        widget->show();
        widget->GetView()->SetDocument(document);
    }
    ~WorkerBench()
    {
        worker.reset();
        widget->GetView()->SetDocument(nullptr);
    }
    WorkerBench(const WorkerBench&) = delete;
    WorkerBench& operator=(const WorkerBench&) = delete;

    KLDocumentInterface* Document() const { return document; }
    VNDocumentView* View() const { return widget->GetView(); }
    TransformationThread& Thread() const { return worker->thread; }

    // Picks the layer of the index alone with its pixels or its mask as the
    // target.
    void Pick(int index, bool mask = false) const
    {
        QItemSelectionModel* selection = View()->GetLayerSelection();
        selection->setCurrentIndex(selection->model()->index(index - 1, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        View()->GetModel()->SetLayerSelected(uint(index - 1), !mask);
        View()->GetModel()->SetMaskSelected(uint(index - 1), mask);
    }

    // A rectangular selection of full strength.
    void Select(const QRect& rect) const
    {
        Image mask{unsigned(rect.width()), unsigned(rect.height())};
        mask.Fill(KLRGBA32i(0xFF000000u));
        Document()->SetSelectionMask(mask, rect.topLeft());
        // Ending an edit is what marks the document as having a selection.
        Document()->BeginEditSelection();
        Document()->EndEditSelection();
    }

    Image Layer(int index) const { return LayerOf(Document(), index); }
    Image Mask(int index) const
    {
        Image mask;
        Document()->CopyMaskImage(uint(index), mask);
        return mask;
    }

    DocumentFixture fixture;
    std::unique_ptr<VNDocumentWidget> widget;
    KLDocumentInterface* document;
    std::unique_ptr<StartedWorker> worker{new StartedWorker};
};

// A layer image of the size whose pixel (x, y) is 0xFF000000 | (y << 8) | x,
// so that every pixel tells where it came from.
inline Image Numbered(const QSize& size)
{
    Image image{unsigned(size.width()), unsigned(size.height())};
    for (int y = 0; y < size.height(); ++y)
    {
        std::vector<quint32> row(size_t(size.width()));
        for (int x = 0; x < size.width(); ++x)
            row[size_t(x)] = 0xFF000000u | quint32(y << 8) | quint32(x);
        image.SetRow(unsigned(y), 0, row.data(), unsigned(row.size() * 4));
    }
    return image;
}

// What a whole-layer preview must give: source drawn by TransformImage through
// transform into the mapped bounds cut to the canvas, on fill; position
// receives the new image's place.
inline Image Expected(const Image& source, const QTransform& transform, const QSize& canvas, quint32 fill,
                      QPoint* position)
{
    const QRectF bounds = transform.mapRect(QRectF(0, 0, source.GetWidth(), source.GetHeight())) &
                          QRectF(QPointF(0, 0), QSizeF(canvas));
    *position = bounds.topLeft().toPoint();
    if (int(bounds.width()) <= 0 || int(bounds.height()) <= 0)
        return Image();
    Image image{unsigned(bounds.width()), unsigned(bounds.height())};
    if (fill)
        image.Fill(KLRGBA32i(fill));
    TransformImage(source, transform * QTransform::fromTranslate(-bounds.x(), -bounds.y()), image, QRect());
    return image;
}

// A document of one layer of a small numbered image that throws or blocks
// when asked for its layer kind, once armed: the first thing a whole-layer
// preview asks. It keeps what is written into its layer, so that previews and
// restores show, and counts the writes into a mask.
class FailingLayerDocument : public StubDocument
{
public:
    explicit FailingLayerDocument(const QSize& size = QSize(8, 6))
        : StubDocument(KLDocumentInterface::FormatRGBA32i)
        , m_size(size)
        , m_image(Numbered(size))
    {
    }

    uint GetLayersCount() const override { return 2; }
    QSize GetSize() const override { return m_size; }
    int GetWidth() const override { return m_size.width(); }
    int GetHeight() const override { return m_size.height(); }
    QRect GetLayerOffset(uint index) const override
    {
        return index == 1 && !m_image.IsEmpty() ? QRect(m_offset, m_image.GetSize()) : QRect();
    }
    const Image* GetLayerImage(uint index) const override { return index == 1 ? &m_image : nullptr; }
    Image* GetLayerImage(uint index) override { return index == 1 ? &m_image : nullptr; }
    void SetLayerImage(uint index, const Image& image) override
    {
        if (index == 1)
            m_image = image;
    }
    void SetLayerOffset(uint index, const QPoint& position) override
    {
        if (index == 1)
            m_offset = position;
    }
    bool SetMaskImage(uint, const Image&) override
    {
        ++maskWrites;
        return false;
    }
    LayerType GetLayerType(uint) const override
    {
        if (blocking)
        {
            entered.release();
            gate.acquire();
        }
        if (thrower)
            thrower();
        return RasterLayer;
    }

    // Set before the request is posted, or while the worker waits at the
    // gate; the worker reads them.
    std::function<void()> thrower;
    std::atomic<bool> blocking{false};
    mutable QSemaphore entered;
    mutable QSemaphore gate;
    std::atomic<int> maskWrites{0};

private:
    QSize m_size;
    Image m_image;
    QPoint m_offset;
};

// The tool on a shown view of a document of the given raster layers (top
// first), the top one picked.
struct ToolBench
{
    explicit ToolBench(const QSize& size = QSize(100, 50), const QList<quint32>& colours = {0xFF406080u, 0xFF102030u})
    {
        QDir::setSearchPaths(QStringLiteral("theme"), {QStringLiteral(":/Light")});
        shown.reset(new ViewToolMouse::ShownView(fixture, size, colours));
        tool.reset(new TransformationTool);
        d = tool->findChild<TransformationToolPrivate*>();
        handle.SetWidget(shown->widget.get());
        tool->SetDocumentView(&handle);
        Pick({1});
    }
    ~ToolBench()
    {
        tool.reset();
        shown.reset();
    }
    ToolBench(const ToolBench&) = delete;
    ToolBench& operator=(const ToolBench&) = delete;

    KLDocumentInterface* Document() const { return shown->View()->GetModel()->GetDocument(); }
    VNDocumentView* View() const { return shown->View(); }
    QString Field(QLineEdit* field) const { return field->text(); }
    const TransformationToolBarWidget& Form() const { return d->GetForm(); }
    QPointF Corner(int index) const { return d->GetNodes().at(size_t(index))->scenePos(); }
    // The four corners from the top-left one clockwise.
    QPolygonF Corners() const { return QPolygonF(QVector<QPointF>{Corner(0), Corner(2), Corner(4), Corner(6)}); }
    void Drain() const { DrainWorker(*d->GetThread()); }
    bool ViewLocked() const { return (handle.GetState() & 1u) != 0; }

    void Pick(const QList<int>& indexes) const
    {
        QItemSelectionModel* selection = View()->GetLayerSelection();
        selection->clearSelection();
        for (int index : indexes)
            selection->select(selection->model()->index(index - 1, 0), QItemSelectionModel::Select);
    }

    Image Layer(int index) const { return LayerOf(Document(), index); }

    ToolContainerTest::PanelFixture panels;
    DocumentFixture fixture;
    std::unique_ptr<ViewToolMouse::ShownView> shown;
    IDocumentView handle;
    std::unique_ptr<TransformationTool> tool;
    TransformationToolPrivate* d = nullptr;
};
} // namespace TransformationTest
