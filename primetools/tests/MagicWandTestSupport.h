#pragma once
// Fixtures of the magic wand tests: the wand on the handle of a shown view
// over a factory document with two layers of known pixels, scene mouse
// events, the wand's controls by object name and the expected selection of a
// click worked out pixel by pixel.

#include "CompositeProbe.h"
#include "KLCommonComboBox.h"
#include "KeloCommand.h"
#include "KeloAppKeyHook.h"
#include "SelectionClipboardTestSupport.h"
#include "VNActivateAction.h"
#include "VNToolGroupManager.h"
#include "magicwand/MagicWandTool.h"
#include "magicwand/MagicWandTool_p.h"

#include <QtCore/QDir>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGraphicsSceneMouseEvent>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>

#include <functional>

namespace MagicWandTest
{
using Image = KLDocumentInterface::Image;

// The canvas: two regions of colour A split by a barrier column, one pixel
// of the left region 32 redder; over it a small layer of colour C.
const QSize kCanvas(12, 6);
const quint32 kColourA = 0xFF204060u;
const quint32 kColourOff = 0xFF404060u;
const quint32 kColourBarrier = 0xFFE0E0E0u;
const quint32 kColourC = 0xFF00FF00u;
const int kBarrierX = 5;
const QPoint kOffPixel(1, 1);
const QRect kSmallLayer(8, 3, 3, 2);

inline quint32 BottomPixel(int x, int y)
{
    if (x == kBarrierX)
        return kColourBarrier;
    return QPoint(x, y) == kOffPixel ? kColourOff : kColourA;
}

inline Image BottomImage()
{
    Image image(unsigned(kCanvas.width()), unsigned(kCanvas.height()));
    for (int y = 0; y < kCanvas.height(); ++y)
        for (int x = 0; x < kCanvas.width(); ++x)
            image.SetColor(x, y, KLRGBA32i(BottomPixel(x, y)));
    return image;
}

// Sends a scene mouse event to the scene.
inline void WandMouse(QGraphicsScene* scene, QEvent::Type type, const QPointF& at, Qt::MouseButton button,
                      Qt::MouseButtons held)
{
    QGraphicsSceneMouseEvent event(type);
    event.setScenePos(at);
    event.setButton(button);
    event.setButtons(held);
    QCoreApplication::sendEvent(scene, &event);
}

// The wand on a shown view of the two-layer document (layer 1 the small
// one, layer 2 the regions), layer 2 selected, active unless told. A test
// that samples the composite settles it first.
struct WandBench
{
    explicit WandBench(bool activate = true)
    {
        QDir::setSearchPaths(QStringLiteral("theme"), {QStringLiteral(":/Light")});
        shown.reset(new SelectionClipboardTest::Shown(fixture, kCanvas, {kColourC, kColourA}));
        document = shown->document;
        {
            KLDocumentLayerLockerForWrite locker(document, 2);
            *document->GetLayerImage(2) = BottomImage();
        }
        {
            KLDocumentLayerLockerForWrite locker(document, 1);
            *document->GetLayerImage(1) = DocumentFixture::Filled(kSmallLayer.size(), kColourC);
        }
        document->SetLayerOffset(1, kSmallLayer.topLeft());
        document->Recompose(QRect());
        shown->SelectLayer(2);
        tool.reset(new MagicWandTool);
        d = tool->findChild<MagicWandPrivate*>();
        tool->SetDocumentView(&shown->handle);
        if (activate)
            VNToolGroupManager::Activate(tool->GetActivateAction());
    }
    ~WandBench()
    {
        MagicWandPrivate::SetApplyHook(nullptr);
        tool.reset();
        shown.reset();
    }
    WandBench(const WandBench&) = delete;
    WandBench& operator=(const WandBench&) = delete;

    QGraphicsScene* Scene() const { return shown->handle.GetScene(); }
    KeloUndoStack* Stack() const { return shown->History(); }
    template <class Control>
    Control* Setting(const char* name) const
    {
        Control* control = d->GetToolWidget()->findChild<Control*>(QLatin1String(name));
        return control ? control : d->GetToolBar()->findChild<Control*>(QLatin1String(name));
    }
    void Press(const QPointF& at, Qt::MouseButton button = Qt::LeftButton)
    {
        WandMouse(Scene(), QEvent::GraphicsSceneMousePress, at, button, button);
    }
    void Move(const QPointF& at, Qt::MouseButtons held = Qt::LeftButton)
    {
        WandMouse(Scene(), QEvent::GraphicsSceneMouseMove, at, Qt::NoButton, held);
    }
    void Release(const QPointF& at, Qt::MouseButton button = Qt::LeftButton)
    {
        WandMouse(Scene(), QEvent::GraphicsSceneMouseRelease, at, button, Qt::NoButton);
    }
    void Click(const QPointF& at, Qt::MouseButton button = Qt::LeftButton)
    {
        Press(at, button);
        Release(at, button);
    }
    // Sampling, contiguity and tolerance of the next click.
    void Use(bool sampleAll, bool contiguous, int tolerance)
    {
        Setting<QCheckBox>("m_pSampleAllLayers")->setChecked(sampleAll);
        Setting<QCheckBox>("m_pContiguousAreas")->setChecked(contiguous);
        Setting<QSpinBox>("m_pToleranceSpin")->setValue(tolerance);
    }
    bool ShortcutsOn() const { return KeloAppKeyHook::instance()->IsAllShortcutsEnabled(); }

    SelectionClipboardTest::Panels panels;
    DocumentFixture fixture;
    std::unique_ptr<SelectionClipboardTest::Shown> shown;
    KLDocumentInterface* document = nullptr;
    std::unique_ptr<MagicWandTool> tool;
    MagicWandPrivate* d = nullptr;
};

// A selection as it should read: the mask values over the canvas and the
// rectangle the mask covers.
inline SelectionClipboardTest::SelectionState Expected(const QRect& geometry,
                                                        const std::function<quint8(int x, int y)>& value)
{
    SelectionClipboardTest::SelectionState state;
    for (int y = geometry.top(); y <= geometry.bottom(); ++y)
    {
        for (int x = geometry.left(); x <= geometry.right(); ++x)
        {
            const quint8 v = value(x, y);
            state.pixels << (quint32(v) << 24);
            state.has = state.has || v != 0;
        }
    }
    state.geometry = geometry;
    return state;
}

// The bounding rectangle of the non-zero values over the canvas.
inline QRect Bound(const std::function<quint8(int x, int y)>& value)
{
    QRect bound;
    for (int y = 0; y < kCanvas.height(); ++y)
        for (int x = 0; x < kCanvas.width(); ++x)
            if (value(x, y))
                bound |= QRect(x, y, 1, 1);
    return bound;
}

// The cursor image the view shows.
inline QImage CursorImage(IDocumentView& handle)
{
    return handle.GetCursor().pixmap().toImage();
}

inline QImage ThemeCursor(const char* name)
{
    return QPixmap(QLatin1String(name)).toImage();
}
} // namespace MagicWandTest
