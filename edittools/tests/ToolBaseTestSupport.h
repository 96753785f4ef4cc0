#pragma once
// A shown document area with two document sub-windows (documents "A" and "B")
// and one of another kind, registered through a reduced document manager,
// and a user-interaction tool that logs every operation the base calls.

#include "DocumentFixture.h"
#include "KLDocumentArea.h"
#include "KLDocumentInterface.h"
#include "KLDocumentManager.h"
#include "KLDocumentModel.h"
#include "KLMdiSubWindow.h"
#include "KeloUndoStack.h"
#include "TestAdjustment.h"
#include "VNDocumentView.h"
#include "VNDocumentWidget.h"
#include "VNUserInteractionTool.h"

#include <QtCore/QItemSelectionModel>
#include <QtTest/QTest>

#include <memory>

namespace ToolBaseTest
{
// The document manager of the main program, reduced to its document area.
class AreaDocumentManager : public KLDocumentManager
{
public:
    explicit AreaDocumentManager(KLDocumentArea* area)
        : KLDocumentManager(area, nullptr)
    {
    }
    bool AddBatchDocument(KLBatchDocument*, const QString&) override { return false; }
    bool AddDocument(KLDocumentInterface*, const QString&, const QByteArray&) override { return false; }
    bool SetBatchDocumentPath(KLBatchDocument*, const QString&) override { return false; }
    bool SetDocumentPath(KLDocumentInterface*, const QString&, const QByteArray&) override { return false; }
    bool GetBatchDocumentPath(KLBatchDocument*, QString&) override { return false; }
    bool GetDocumentPath(KLDocumentInterface*, QString&, QByteArray&) override { return false; }
    KLDocumentInterface* GetCurrentDocument() override { return nullptr; }
    KLBatchDocument* GetCurrentBatchDocument() override { return nullptr; }
    QString MakeNewDocumentName() override { return QString(); }
};

struct AreaFixture
{
    AreaFixture()
        : area(new KLDocumentArea)
        , manager(area.get())
    {
        area->resize(900, 700);
        area->show();
        if (!QTest::qWaitForWindowExposed(area.get()))
            qWarning("document area not exposed");
        a = AddDocument(QStringLiteral("A"));
        b = AddDocument(QStringLiteral("B"));
        other = area->AddWidget(new QWidget);
    }
    ~AreaFixture()
    {
        for (VNDocumentWidget* widget : widgets)
        {
            if (widget)
                widget->GetView()->SetDocument(nullptr);
        }
        area.reset();
    }
    AreaFixture(const AreaFixture&) = delete;
    AreaFixture& operator=(const AreaFixture&) = delete;

    // Three layers over 64 x 48 pixels.
    KLMdiSubWindow* AddDocument(const QString& name)
    {
        auto* widget = new VNDocumentWidget;
        KLDocumentInterface* document =
            fixture.CreateWithLayers(QSize(64, 48), {0xFF406080u, 0xFF102030u, 0xFF80FF00u});
        document->SetDocumentName(name);
        KLMdiSubWindow* subWindow = area->AddWidget(widget);
        subWindow->resize(400, 300);
        widget->GetView()->SetDocument(document);
        widgets << widget;
        documents << document;
        return subWindow;
    }
    void Report(KLMdiSubWindow* subWindow) { emit area->SubWindowActivated(subWindow); }
    VNDocumentView* View(int i) const { return widgets.at(i)->GetView(); }

    DocumentFixture fixture;
    std::unique_ptr<KLDocumentArea> area;
    AreaDocumentManager manager;
    QList<QPointer<VNDocumentWidget>> widgets;
    QList<KLDocumentInterface*> documents;
    KLMdiSubWindow* a = nullptr;
    KLMdiSubWindow* b = nullptr;
    KLMdiSubWindow* other = nullptr;
};

// What a sub-window or view stands for in the log: the document's name,
// "other" for another kind of sub-window, "null" for none.
inline QString BaseNameOf(VNDocumentView* view)
{
    KLDocumentModel* model = view ? view->GetModel() : nullptr;
    KLDocumentInterface* document = model ? model->GetDocument() : nullptr;
    return view ? (document ? document->GetDocumentName() : QStringLiteral("none")) : QStringLiteral("null");
}

inline QString BaseNameOf(KLMdiSubWindow* subWindow)
{
    if (!subWindow)
        return QStringLiteral("null");
    auto* widget = qobject_cast<VNDocumentWidget*>(subWindow->GetWidget());
    return widget ? BaseNameOf(widget->GetView()) : QStringLiteral("other");
}

inline QString BasePoint(const QPointF& point)
{
    return QStringLiteral("%1,%2").arg(point.x()).arg(point.y());
}

class LoggingTool : public VNUserInteractionTool
{
public:
    explicit LoggingTool(int index = 4)
        : VNUserInteractionTool(QStringLiteral("{L}"), QStringLiteral("Logging"), 1)
        , m_index(index)
    {
    }

    void UpdateState() override { log << QStringLiteral("update"); }
    void OnDocumentStateChanged(int state) override { log << QStringLiteral("state %1").arg(state); }
    void OnDocumentAttached(KLMdiSubWindow* subWindow) override
    {
        log << QStringLiteral("attached ") + BaseNameOf(subWindow);
        VNUserInteractionTool::OnDocumentAttached(subWindow);
    }
    void OnDocumentDetached(KLMdiSubWindow* subWindow) override
    {
        log << QStringLiteral("detached ") + BaseNameOf(subWindow);
        VNUserInteractionTool::OnDocumentDetached(subWindow);
    }
    bool CanActivate() override { return canActivate; }
    void MousePress(const QPointF& at, Qt::MouseButton button, Qt::MouseButtons buttons) override
    {
        log << QStringLiteral("press %1 %2 %3").arg(BasePoint(at)).arg(int(button)).arg(int(buttons));
    }
    void MouseRelease(const QPointF& at, Qt::MouseButton button, Qt::MouseButtons buttons) override
    {
        log << QStringLiteral("release %1 %2 %3").arg(BasePoint(at)).arg(int(button)).arg(int(buttons));
    }
    void MouseMove(const QPointF& at, const QPointF& last, Qt::MouseButtons buttons) override
    {
        log << QStringLiteral("move %1 %2 %3").arg(BasePoint(at), BasePoint(last)).arg(int(buttons));
    }
    void MouseDoubleClick(const QPointF& at, Qt::MouseButton button, Qt::MouseButtons buttons) override
    {
        log << QStringLiteral("double %1 %2 %3").arg(BasePoint(at)).arg(int(button)).arg(int(buttons));
    }
    void HoverEnter(const QPointF& at) override { log << QStringLiteral("hover enter ") + BasePoint(at); }
    void HoverLeave(const QPointF& at) override { log << QStringLiteral("hover leave ") + BasePoint(at); }
    void UpdateCursor(const QPointF&) override { log << QStringLiteral("cursor"); }
    int GetToolBoxIndex() override { return m_index; }
    OToolBoxButton* CreateToolButton() override
    {
        return m_index < 0 ? nullptr : VNUserInteractionTool::CreateToolButton();
    }
    void AddToToolBox() override
    {
        log << QStringLiteral("tool box");
        VNUserInteractionTool::AddToToolBox();
    }
    void OnKeyPressed(int key) override { log << QStringLiteral("key %1").arg(key); }
    void OnKeyReleased(int key) override { log << QStringLiteral("key up %1").arg(key); }
    void OnActivationChanged(bool on) override
    {
        log << QStringLiteral("activation %1").arg(int(on));
        VNUserInteractionTool::OnActivationChanged(on);
    }
    void OnViewBindingChanged(bool bound) override { log << QStringLiteral("bound %1").arg(int(bound)); }
    void OnViewAttached(VNDocumentView* view) override { log << QStringLiteral("view attached ") + BaseNameOf(view); }
    void OnViewDetached(VNDocumentView* view) override { log << QStringLiteral("view detached ") + BaseNameOf(view); }

    QStringList log;
    bool canActivate = true;

private:
    int m_index;
};

// Counts the events of one type that reach the watched object past the
// filters installed after it.
class EventCounter : public QObject
{
public:
    explicit EventCounter(QEvent::Type type)
        : m_type(type)
    {
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == m_type)
            ++count;
        return QObject::eventFilter(watched, event);
    }
    int count = 0;

private:
    QEvent::Type m_type;
};
// The layer kinds a paint tool's press is checked on, for layer `layer` of
// document A: "raster" leaves it as it is, "text" and "adjustment" put such a
// layer in its place (the adjustment layer works with adjustment), "mask"
// gives it a mask of the document's size and selects the mask. Then the first
// row is selected and the layer gets the lock flags. False when the layer or
// mask could not be made.
inline bool MakeLayerKind(AreaFixture& area, uint layer, const QString& kind, uint locks,
                          TestAdjustment* adjustment)
{
    KLDocumentInterface* document = area.documents.at(0);
    bool made = true;
    if (kind == QLatin1String("text"))
        made = document->CreateTextLayer(QStringLiteral("T"), layer);
    else if (kind == QLatin1String("adjustment"))
        made = document->CreateAdjustmentLayer(QStringLiteral("A"), layer, adjustment);
    else if (kind == QLatin1String("mask"))
    {
        made = document->CreateMask(layer, DocumentFixture::Filled(document->GetSize(), 0xFF000000u), true);
        area.View(0)->GetModel()->SetMaskSelected(int(layer) - 1, true);
    }
    QItemSelectionModel* selection = area.View(0)->GetLayerSelection();
    selection->select(selection->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
    document->SetLockFlags(layer, locks);
    return made;
}

// A press and release of a tool that refuses to paint: what went wrong, or
// an empty text when the tool stayed ready to be activated during the press
// and no undo step exists.
template <class Tool>
QString PressRefused(Tool& tool, KeloUndoStack* history, const QPointF& at)
{
    tool.MousePress(at, Qt::LeftButton, Qt::LeftButton);
    const bool ready = tool.CanActivate();
    tool.MouseRelease(at, Qt::LeftButton, Qt::NoButton);
    if (!ready)
        return QStringLiteral("not ready to be activated");
    return history->count() == 0 ? QString() : QStringLiteral("%1 undo steps").arg(history->count());
}
} // namespace ToolBaseTest
