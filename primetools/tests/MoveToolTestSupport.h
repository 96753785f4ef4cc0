#pragma once
// Fixtures of the move tool tests: the panels, a shown document widget over a
// factory document with two layers, the view handle and the move tool bound
// to it; scene mouse events with modifiers, and readers of layer pixels.

#include "movetoolprivate/CopyPasteBase.h"
#include "KLDocumentLockers.h"
#include "KLDocumentModel.h"
#include "KeloUndoStack.h"
#include "SelectionClipboardTestSupport.h"
#include "ToolContainerTestSupport.h"
#include "VNActivateAction.h"
#include "ViewToolMouseSupport.h"
#include "movetoolprivate/MoveTool.h"

#include <QtCore/QDir>
#include <QtCore/QItemSelectionModel>
#include <QtWidgets/QGraphicsSceneMouseEvent>

namespace MoveToolTest
{
using Image = KLDocumentInterface::Image;

// A pattern in which every pixel differs.
inline quint32 Pattern(int x, int y)
{
    return 0xFF000000u | (quint32(x & 0xFF) << 16) | (quint32(y & 0xFF) << 8) | 0x33u;
}

inline Image PatternImage(const QSize& size)
{
    Image image(unsigned(size.width()), unsigned(size.height()));
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.SetColor(x, y, KLRGBA32i(Pattern(x, y)));
    return image;
}

inline Image FullSelection(const QSize& size)
{
    Image mask(unsigned(size.width()), unsigned(size.height()));
    mask.Fill(KLRGBA32i(0xFF000000u));
    return mask;
}

// The bytes of an image, with its size in front.
inline QVector<quint32> Bytes(const Image& image)
{
    QVector<quint32> values;
    values << quint32(image.GetWidth()) << quint32(image.GetHeight());
    QVector<quint32> row(image.GetWidth());
    for (int y = 0; y < image.GetHeight(); ++y)
    {
        image.GetRow(unsigned(y), row.data(), unsigned(row.size() * 4));
        values += row;
    }
    return values;
}

// The bytes of a layer image (or its mask, or with index 0 the composite).
inline QVector<quint32> Bytes(KLDocumentInterface* document, uint index, bool mask = false)
{
    const KLDocumentInterface* constDocument = document;
    KLDocumentLayerLockerForRead locker(document, index);
    const Image* image = mask ? constDocument->GetMaskImage(index) : constDocument->GetLayerImage(index);
    return image ? Bytes(*image) : QVector<quint32>();
}

inline quint32 PixelAt(KLDocumentInterface* document, uint index, const QPoint& point)
{
    const KLDocumentInterface* constDocument = document;
    const Image* image = constDocument->GetLayerImage(index);
    const QPoint inImage = point - document->GetLayerOffset(index).topLeft();
    return image && image->GetRect().contains(inImage) ? image->GetColor(inImage).argb : 0u;
}

// Sends a scene mouse event with the modifiers.
inline void SceneMouse(QGraphicsScene* scene, QEvent::Type type, const QPointF& at,
                       Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QGraphicsSceneMouseEvent event(type);
    event.setScenePos(at);
    event.setButton(button);
    event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::MouseButtons(button));
    event.setButtonDownScenePos(button, at);
    event.setModifiers(modifiers);
    QCoreApplication::sendEvent(scene, &event);
}

// The panels, a shown document of two layers (the top one patterned) and
// the move tool on the handle of its view, active unless told.
struct Bench
{
    explicit Bench(bool activate = true, const QSize& size = QSize(64, 48))
    {
        QDir::setSearchPaths(QStringLiteral("theme"), {QStringLiteral(":/Light")});
        shown.reset(new ViewToolMouse::ShownView(fixture, size, {0xFF102030u, 0xFF405060u}));
        document = shown->document;
        {
            KLDocumentLayerLockerForWrite locker(document, 1);
            *document->GetLayerImage(1) = PatternImage(size);
        }
        // The pattern is written past the document's change notices: the
        // composite shows it only once it is composed again.
        document->Recompose(QRect());
        handle.SetWidget(shown->widget.get());
        tool.reset(new MoveTool);
        tool->SetDocumentView(&handle);
        if (activate)
            VNToolGroupManager::Activate(tool->GetActivateAction());
        SelectRows({0});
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
    KLDocumentModel* Model() const { return View()->GetModel(); }
    void SelectRows(const QList<int>& rows)
    {
        QItemSelectionModel* selection = View()->GetLayerSelection();
        selection->clearSelection();
        for (int row : rows)
            selection->select(Model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // A fully selected rectangle.
    void Select(const QRect& rect)
    {
        document->SetSelectionMask(FullSelection(rect.size()), rect.topLeft());
        document->BeginEditSelection();
        document->EndEditSelection();
    }
    void Press(const QPointF& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               Qt::MouseButton button = Qt::LeftButton)
    {
        SceneMouse(Scene(), QEvent::GraphicsSceneMousePress, at, button, modifiers);
    }
    void Move(const QPointF& at, Qt::MouseButton button = Qt::LeftButton)
    {
        SceneMouse(Scene(), QEvent::GraphicsSceneMouseMove, at, button);
    }
    // The release event alone: floating content may still be merging at
    // its place, the document locked meanwhile.
    void ReleaseEvent(const QPointF& at, Qt::MouseButton button = Qt::LeftButton)
    {
        SceneMouse(Scene(), QEvent::GraphicsSceneMouseRelease, at, button);
    }
    // The release, until the tool has given the document back.
    void Release(const QPointF& at, Qt::MouseButton button = Qt::LeftButton)
    {
        ReleaseEvent(at, button);
        QTRY_VERIFY_WITH_TIMEOUT(!document->GetLockState(), 60000);
    }
    void Drag(const QPointF& from, const QPointF& to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Press(from, modifiers);
        Move(to);
        Release(to);
    }
    QList<CopyPasteThread*> Workers() const { return tool->findChildren<CopyPasteThread*>(); }

    ToolContainerTest::PanelFixture panels;
    DocumentFixture fixture;
    std::unique_ptr<ViewToolMouse::ShownView> shown;
    KLDocumentInterface* document = nullptr;
    IDocumentView handle;
    std::unique_ptr<MoveTool> tool;
};
} // namespace MoveToolTest
