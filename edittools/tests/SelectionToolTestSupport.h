#pragma once
// A shown document area with documents "A" and "B" (64 x 48 pixels), the
// tool managers, and an initialised, active selection tool following "A";
// scripts of scene mouse events and keys drive the tool, and the selection
// of a document is read back pixel by pixel.

#include "EditToolsTestSupport.h"
#include "KeloAppKeyHook.h"
#include "KeloUndoStack.h"
#include "ToolBaseTestSupport.h"
#include "VNActivateAction.h"
#include "VNSelectionOptions.h"
#include "VNSelectionTool.h"
#include "VNSelectionWidget.h"

#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsSceneMouseEvent>

namespace SelectionToolTest
{
struct ToolFixture
{
    ToolFixture()
    {
        tool.Initialize();
        area.Report(area.a);
        if (!VNToolGroupManager::Activate(tool.GetAction()))
            qWarning("selection tool not activated");
    }
    ToolFixture(const ToolFixture&) = delete;
    ToolFixture& operator=(const ToolFixture&) = delete;

    KLDocumentInterface* Document(int i = 0) const { return area.documents.at(i); }
    VNDocumentView* View(int i = 0) const { return area.View(i); }
    KeloUndoStack* History(int i = 0) const { return View(i)->GetHistory(); }

    void Send(QEvent::Type type, const QPointF& at, Qt::MouseButtons buttons, int view = 0)
    {
        QGraphicsSceneMouseEvent event(type);
        event.setScenePos(at);
        event.setLastScenePos(last);
        event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
        event.setButtons(buttons);
        QCoreApplication::sendEvent(View(view)->scene(), &event);
        last = at;
    }
    void Press(const QPointF& at) { Send(QEvent::GraphicsSceneMousePress, at, Qt::LeftButton); }
    void Drag(const QPointF& at) { Send(QEvent::GraphicsSceneMouseMove, at, Qt::LeftButton); }
    void Hover(const QPointF& at) { Send(QEvent::GraphicsSceneMouseMove, at, Qt::NoButton); }
    void Release(const QPointF& at) { Send(QEvent::GraphicsSceneMouseRelease, at, Qt::NoButton); }
    void Double(const QPointF& at) { Send(QEvent::GraphicsSceneMouseDoubleClick, at, Qt::LeftButton); }
    void Click(const QPointF& at)
    {
        Press(at);
        Release(at);
    }

    EditToolsTest::Managers managers;
    ToolBaseTest::AreaFixture area;
    VNSelectionTool tool;
    QPointF last;
};

// The selection strength of a document pixel, 0 outside the selection.
inline int SelectedAlpha(KLDocumentInterface* document, int x, int y)
{
    if (!document->HasSelection())
        return 0;
    const QRect geometry = document->GetSelectionGeometry();
    const QPoint point(x, y);
    if (!geometry.contains(point))
        return 0;
    return document->GetSelectionMask().GetColor(point - geometry.topLeft()).a;
}

// A selection of one strength over a rectangle of the document.
inline void SetSelection(KLDocumentInterface* document, const QRect& rect, quint8 alpha)
{
    KLImage<KLRGBA32i, 128, 128> mask(unsigned(rect.width()), unsigned(rect.height()));
    KLRGBA32i pixel;
    pixel.a = alpha;
    mask.Fill(pixel);
    document->SetSelectionMask(mask, rect.topLeft());
    document->EndEditSelection();
}
} // namespace SelectionToolTest
