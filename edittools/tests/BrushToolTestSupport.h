#pragma once
// A brush-driven tool for the framework tests: its paint function is the
// brush's, counts its dabs, can hold each dab until the test releases it,
// and can report a painting error once; and the set-up of a shown document
// area with the brush presets plug-in loaded and the tool bound to view A.

#include "EditToolsTestSupport.h"
#include "KLBrushSettings.h"
#include "KLDocumentLockers.h"
#include "PaintTestSupport.h"
#include "ToolBaseTestSupport.h"
#include "VNApplication.h"
#include "VNBrushPaintFunction.h"
#include "VNBrushToolGeneral.h"
#include "VNBrushToolbar.h"
#include "VNBrushTracePaintProcessor.h"
#include "VNToolGroupManager.h"

#include <QtCore/QAtomicInt>
#include <QtCore/QSemaphore>

class LatchPaintFunction : public VNBrushPaintFunction
{
public:
    QRect PaintDab(const IBrush* brush, const QPointF& position, int index)
    {
        if (holdDabs.loadAcquire())
            latch.acquire();
        if (failOnce.testAndSetOrdered(1, 0))
            emit processor->ErrorPaint(QStringLiteral("injected"));
        dabs.fetchAndAddOrdered(1);
        return VNBrushPaintFunction::PaintDab(brush, position, index);
    }

    VNBrushTraceProcessor* processor = nullptr;
    QAtomicInt holdDabs;
    QAtomicInt failOnce;
    QAtomicInt dabs;
    QSemaphore latch;
};

class LatchBrushTool : public VNBrushToolGeneral
{
public:
    LatchBrushTool()
        : VNBrushToolGeneral(QStringLiteral("{00000000-0000-0000-0000-0000000000f1}"), QStringLiteral("Latch Tool"),
                             QString(), QStringLiteral("Latch"), QStringLiteral("latchtool_brushes.pre"))
    {
    }
    ~LatchBrushTool() override
    {
        ReleasePainter();
        delete function;
    }

    int GetToolBoxIndex() override { return 5; }
    VNBrushToolbarWidget* CreateToolbar() override { return new VNBrushToolbar(nullptr); }
    bool PrepareStroke(const QPointF&) override
    {
        function->SetDocument(CurrentDocument());
        function->SetLayerIndex(GetSelectedLayerIndex());
        function->SetToMask(IsMaskSelected());
        function->SetPaintColor(colour);
        return true;
    }
    VNBrushTraceProcessor* CreateTraceProcessor() override
    {
        delete function;
        function = new LatchPaintFunction;
        function->processor = new VNBrushTracePaintProcessor<LatchPaintFunction>(function);
        return function->processor;
    }
    void ReleasePaintFunction() override
    {
        delete function;
        function = nullptr;
    }
    QRect GetDirtyRect() override { return function ? function->GetStrokeRect() : QRect(0, 0, -1, -1); }
    void OnStrokeFinished() override { ++finished; }

    LatchPaintFunction* function = nullptr;
    QColor colour = QColor(255, 0, 0);
    int finished = 0;
};

// The managers, a shown area with documents A and B, the presets plug-in,
// and the tool active on A with layer 1 selected.
struct BrushToolFixture
{
    explicit BrushToolFixture(bool pickRound = true)
    {
        VNApplication::LoadPlugin(PaintTest::BrushStoreFile());
        tool.reset(new LatchBrushTool);
        tool->Initialize();
        area.Report(area.a);
        activated = VNToolGroupManager::Activate(tool->GetAction());
        Select(0, {0});
        if (pickRound)
            PickRoundBrush();
    }

    // The hard round brush of the presets plug-in, 9 pixels wide, becomes
    // current: its dab's centre is opaque.
    void PickRoundBrush()
    {
        KLBrushSettings* settings = tool->GetToolbar()->GetBrushes();
        for (int k = 0; k < 3; ++k)
        {
            tool->SelectBrushByIndex(k);
            IBrush* brush = settings->GetCurrentBrush();
            if (brush && brush->GetTypeID() == QLatin1String("{00000000-0000-0000-0000-000000000001}"))
            {
                brush->SetSize(9);
                brush->SetHardness(100);
                return;
            }
        }
    }
    ~BrushToolFixture()
    {
        tool.reset();
        VNApplication::UnloadPlugins();
    }
    BrushToolFixture(const BrushToolFixture&) = delete;
    BrushToolFixture& operator=(const BrushToolFixture&) = delete;

    void Select(int view, const QList<int>& rows)
    {
        QItemSelectionModel* selection = area.View(view)->GetLayerSelection();
        selection->clearSelection();
        for (int row : rows)
            selection->select(selection->model()->index(row, 0), QItemSelectionModel::Select);
    }
    KLDocumentInterface::Image Layer(int document, uint index) const
    {
        KLDocumentLayerLockerForRead locker(area.documents.at(document), index);
        const KLDocumentInterface::Image* image = area.documents.at(document)->GetLayerImage(index);
        return image ? image->Clone() : KLDocumentInterface::Image();
    }
    void Click(const QPointF& at)
    {
        tool->MousePress(at, Qt::LeftButton, Qt::LeftButton);
        tool->MouseRelease(at, Qt::LeftButton, Qt::NoButton);
    }

    EditToolsTest::Managers managers;
    ToolBaseTest::AreaFixture area;
    std::unique_ptr<LatchBrushTool> tool;
    bool activated = false;
};
