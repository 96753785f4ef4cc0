#pragma once
// Fixtures of the crop tool tests: the application's managers and panels, a
// shown document widget over a factory document with a patterned layer (every
// pixel different), the view handle and the crop tool on it; mouse input on
// the view's viewport and as scene events with modifiers; an answerer of the
// message boxes the tool shows; readers of layer pixels and of the frame.

#include "ControlNode.h"
#include "KLDocumentLockers.h"
#include "KLMessageBox.h"
#include "MessageBoxAnswerer.h"
#include "KeloAppKeyHook.h"
#include "KeloUndoStack.h"
#include "ToolContainerTestSupport.h"
#include "VNActivateAction.h"
#include "ViewToolMouseSupport.h"
#include "croptoolprivate/CropTool.h"
#include "croptoolprivate/CropTool_p.h"

#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QGraphicsPathItem>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>

#include <functional>
#include <memory>

namespace CropToolTest
{
using Image = KLDocumentInterface::Image;

// A colour of its own for every pixel of a document up to 4096 x 4096.
inline quint32 Pattern(int x, int y)
{
    return 0xFF000000u | (quint32(x & 0xFF) << 16) | (quint32(y & 0xFF) << 8) | quint32(((x >> 8) << 4) | (y >> 8));
}

inline Image PatternImage(const QSize& size)
{
    Image image(unsigned(size.width()), unsigned(size.height()));
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.SetColor(x, y, KLRGBA32i(Pattern(x, y)));
    return image;
}

// The layer's rectangle and every byte of its image.
struct LayerState
{
    QRect rect;
    QVector<quint32> pixels;
    bool operator==(const LayerState& other) const { return rect == other.rect && pixels == other.pixels; }
};

inline LayerState ReadLayer(KLDocumentInterface* document, uint index)
{
    LayerState state;
    KLDocumentLayerLockerForRead locker(document, index);
    const KLDocumentInterface* constDocument = document;
    const Image* image = constDocument->GetLayerImage(index);
    state.rect = document->GetLayerOffset(index);
    if (!image)
        return state;
    state.pixels.reserve(image->GetWidth() * image->GetHeight());
    for (int y = 0; y < image->GetHeight(); ++y)
        for (int x = 0; x < image->GetWidth(); ++x)
            state.pixels << image->GetColor(x, y).argb;
    return state;
}

// The pixel of the layer at the canvas point, 0 outside its image.
inline quint32 PixelAt(const LayerState& layer, const QPoint& point)
{
    const QPoint inImage = point - layer.rect.topLeft();
    if (inImage.x() < 0 || inImage.y() < 0 || inImage.x() >= layer.rect.width() || inImage.y() >= layer.rect.height())
        return 0;
    return layer.pixels.at(inImage.y() * layer.rect.width() + inImage.x());
}

// Answers each message box shown with the next answer (a standard button,
// or 0 for closing the box) and keeps "title|text|buttons".
struct BoxAnswerer : MessageBoxAnswerer
{
    explicit BoxAnswerer(QList<int> answers = {})
        : MessageBoxAnswerer(std::move(answers), true)
    {
    }
};

// Sends a scene mouse event with buttons and modifiers.
inline void SceneMouse(QGraphicsScene* scene, QEvent::Type type, const QPointF& at, Qt::MouseButton button,
                       Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    QGraphicsSceneMouseEvent event(type);
    event.setScenePos(at);
    event.setButton(button);
    event.setButtons(buttons);
    event.setButtonDownScenePos(button, at);
    event.setModifiers(modifiers);
    QCoreApplication::sendEvent(scene, &event);
}

// The panels, a shown document of one patterned layer over a plain one, the
// handle and the crop tool on it, active unless told.
struct Bench
{
    // A plain layer instead of the pattern where the pixels do not matter.
    explicit Bench(const QSize& size = QSize(1000, 800), bool activate = true, bool patterned = true)
    {
        QDir::setSearchPaths(QStringLiteral("theme"), {QStringLiteral(":/Light")});
        shown.reset(new ViewToolMouse::ShownView(fixture, size, {0xFF102030u}));
        document = shown->document;
        if (patterned)
        {
            KLDocumentLayerLockerForWrite locker(document, 1);
            *document->GetLayerImage(1) = PatternImage(size);
        }
        // Room for the whole document at zoom 1.
        shown->widget->resize(size.width() + 100, size.height() + 100);
        QCoreApplication::processEvents();
        shown->View()->centerOn(QPointF(size.width() / 2.0, size.height() / 2.0));
        QCoreApplication::processEvents();
        handle.SetWidget(shown->widget.get());
        tool.reset(new CropTool);
        d = tool->findChild<CropToolPrivate*>();
        tool->SetDocumentView(&handle);
        if (activate)
            VNToolGroupManager::Activate(tool->GetActivateAction());
    }
    ~Bench()
    {
        tool.reset();
        shown.reset();
    }
    Bench(const Bench&) = delete;
    Bench& operator=(const Bench&) = delete;

    VNDocumentView* View() const { return shown->View(); }
    QGraphicsScene* Scene() const { return shown->Scene(); }
    KeloUndoStack* Stack() const { return View()->GetHistory(); }
    QWidget* Viewport() const { return View()->viewport(); }

    template <class Widget>
    Widget* Start(const char* name) const
    {
        return d->GetStartToolBar()->findChild<Widget*>(QLatin1String(name));
    }
    template <class Widget>
    Widget* Bar(const char* name) const
    {
        return d->GetCropToolBar()->findChild<Widget*>(QLatin1String(name));
    }

    // Scene events: the press, moves and release of one button.
    void Press(const QPointF& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               Qt::MouseButton button = Qt::LeftButton)
    {
        m_held |= button;
        SceneMouse(Scene(), QEvent::GraphicsSceneMousePress, at, button, m_held, modifiers);
    }
    void Move(const QPointF& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        SceneMouse(Scene(), QEvent::GraphicsSceneMouseMove, at, Qt::NoButton, m_held, modifiers);
    }
    void Release(const QPointF& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                 Qt::MouseButton button = Qt::LeftButton)
    {
        m_held &= ~Qt::MouseButtons(button);
        SceneMouse(Scene(), QEvent::GraphicsSceneMouseRelease, at, button, m_held, modifiers);
    }
    void Drag(const QPointF& from, const QPointF& to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Press(from, modifiers);
        Move(to, modifiers);
        Release(to, modifiers);
    }
    // A frame drawn from corner to corner (pixel edges) with scene events.
    void DrawFrame(const QPointF& from, const QPointF& to) { Drag(from, to); }

    // The node positions, and the frame's size as the bar shows it.
    CropFrameMath::Nodes Nodes() const
    {
        CropFrameMath::Nodes positions;
        for (ControlNode* node : d->GetNodes())
            positions.push_back(node ? node->pos() : QPointF(-1, -1));
        return positions;
    }
    QSize ShownSize() const
    {
        return QSize(Bar<QSpinBox>("m_pWidth")->value(), Bar<QSpinBox>("m_pHeight")->value());
    }
    double ShownAngle() const { return Bar<QDoubleSpinBox>("m_pAngle")->value(); }
    // Nothing held: no frame, no view or document lock, shortcuts on.
    bool NothingHeld() const
    {
        return d->GetCropState() == CropToolPrivate::InitState && d->GetNodes().empty() && !d->GetFrameItem() &&
               !d->GetRubberBand() && !(handle.GetState() & 1u) && !document->GetLockState() &&
               KeloAppKeyHook::instance()->IsAllShortcutsEnabled();
    }

    ToolContainerTest::PanelFixture panels;
    DocumentFixture fixture;
    std::unique_ptr<ViewToolMouse::ShownView> shown;
    KLDocumentInterface* document = nullptr;
    IDocumentView handle;
    std::unique_ptr<CropTool> tool;
    CropToolPrivate* d = nullptr;

private:
    Qt::MouseButtons m_held;
};

inline bool Near(const QPointF& a, const QPointF& b, double tolerance = 1e-6)
{
    return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance;
}

inline QString Show(const QPointF& p)
{
    return QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y());
}
} // namespace CropToolTest
