#pragma once
// Fixtures of the Select menu and clipboard tests: the managers with the
// main window's Edit and Select menus, the layers panel, shown document
// widgets over factory documents behind a view handle, selection masks,
// layer pixel reads and an answerer of message boxes.

#include "DocumentFixture.h"
#include "IDocumentView.h"
#include "KLDocumentLockers.h"
#include "KLDocumentModel.h"
#include "KLMessageBox.h"
#include "MessageBoxAnswerer.h"
#include "KeloUndoStack.h"
#include "LayersWidget.h"
#include "OToolBoxWidget.h"
#include "VNDocumentView.h"
#include "VNDocumentWidget.h"
#include "ViewToolTestSupport.h"

#include <QtCore/QItemSelectionModel>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTextBrowser>

#include <memory>

namespace SelectionClipboardTest
{
using Image = KLDocumentInterface::Image;

// The managers, the Edit and Select menus registered with the menu manager,
// the tool box and the layers panel.
struct Panels
{
    Panels()
        : edit(QStringLiteral("&Edit"))
        , select(QStringLiteral("&Select"))
        , layer(QStringLiteral("&Layer"))
        , view(QStringLiteral("&View"))
    {
        VNMenuManager::CreateMenu(VNMenuManager::EditMenu, &edit);
        VNMenuManager::CreateMenu(VNMenuManager::SelectMenu, &select);
        VNMenuManager::CreateMenu(VNMenuManager::LayerMenu, &layer);
        VNMenuManager::CreateMenu(VNMenuManager::ViewMenu, &view);
        OToolBoxWidget::InitInstance(nullptr);
        LayersWidget::InitInstance(nullptr);
    }
    ~Panels()
    {
        LayersWidget::ReleaseInstance();
        OToolBoxWidget::ReleaseInstance();
    }
    Panels(const Panels&) = delete;
    Panels& operator=(const Panels&) = delete;

    ViewToolTest::Managers managers;
    QMenu edit;
    QMenu select;
    QMenu layer;
    QMenu view;
};

// A shown document widget over a new factory document whose layers are
// filled with the given colours, top first; the first layer is selected.
class Shown
{
public:
    Shown(DocumentFixture& fixture, const QSize& size, const QList<quint32>& colours,
          const QString& name = QStringLiteral("Untitled"))
        : widget(new VNDocumentWidget)
        , document(fixture.CreateWithLayers(size, colours))
    {
        widget->setWindowTitle(name);
        widget->resize(300, 200);
        widget->show();
        if (!QTest::qWaitForWindowExposed(widget.get()))
            qWarning("document widget not exposed");
        widget->GetView()->SetDocument(document);
        handle.SetWidget(widget.get());
    }
    ~Shown()
    {
        handle.SetWidget(nullptr);
        if (widget)
            widget->GetView()->SetDocument(nullptr);
    }
    Shown(const Shown&) = delete;
    Shown& operator=(const Shown&) = delete;

    VNDocumentView* View() const { return widget->GetView(); }
    KeloUndoStack* History() const { return View()->GetHistory(); }
    QItemSelectionModel* Layers() const { return View()->GetLayerSelection(); }
    // Makes layer index (1 the top) the only selected layer.
    void SelectLayer(int index) const
    {
        Layers()->setCurrentIndex(Layers()->model()->index(index - 1, 0),
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    std::unique_ptr<VNDocumentWidget> widget;
    KLDocumentInterface* document;
    IDocumentView handle;
};

// A mask of the size filled with alpha value, colour bytes 0.
inline Image Mask(const QSize& size, quint8 value)
{
    return DocumentFixture::Filled(size, quint32(value) << 24);
}

// Puts the mask at the offset as the document's selection.
inline void Select(KLDocumentInterface* document, const Image& mask, const QPoint& offset)
{
    document->SetSelectionMask(mask, offset);
    document->BeginEditSelection();
    document->EndEditSelection();
}

inline void SelectRect(KLDocumentInterface* document, const QRect& rect, quint8 value = 255)
{
    Select(document, Mask(rect.size(), value), rect.topLeft());
}

inline QVector<quint32> Pixels(const Image& image)
{
    QVector<quint32> pixels;
    pixels.reserve(image.GetWidth() * image.GetHeight());
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            pixels << image.GetColor(x, y).argb;
    return pixels;
}

// The layer's pixels and rectangle, read under its lock.
struct LayerState
{
    QRect rect;
    QVector<quint32> pixels;
    bool operator==(const LayerState& other) const { return rect == other.rect && pixels == other.pixels; }
};

inline LayerState ReadLayer(KLDocumentInterface* document, unsigned index)
{
    KLDocumentLayerLockerForRead locker(document, index);
    const Image* image = document->GetLayerImage(index);
    return {document->GetLayerOffset(index), image ? Pixels(*image) : QVector<quint32>()};
}

inline LayerState ReadMask(KLDocumentInterface* document, unsigned index)
{
    KLDocumentLayerLockerForRead locker(document, index);
    const Image* image = document->GetMaskImage(index);
    return {document->GetMaskOffset(index), image ? Pixels(*image) : QVector<quint32>()};
}

// The selection: its geometry and mask pixels, or nothing.
struct SelectionState
{
    bool has = false;
    QRect geometry;
    QVector<quint32> pixels;
    bool operator==(const SelectionState& other) const
    {
        return has == other.has && (!has || (geometry == other.geometry && pixels == other.pixels));
    }
};

inline SelectionState ReadSelection(KLDocumentInterface* document)
{
    SelectionState state;
    state.has = document->HasSelection();
    if (state.has)
    {
        state.geometry = document->GetSelectionGeometry();
        state.pixels = Pixels(document->GetSelectionMask());
    }
    return state;
}

// Answers every message box shown with Close and keeps "title|text".
struct BoxAnswerer : MessageBoxAnswerer
{
    BoxAnswerer()
        : MessageBoxAnswerer({}, false)
    {
    }
};

// The action of the menu entry with the path, or null.
template <class Tool>
QAction* EntryAction(Tool& tool, int role, int position)
{
    for (const MainMenuItem& item : tool.GetMenuItems())
    {
        if (item.GetPath() == std::vector<int>{role, position})
            return item.GetAction() ? item.GetAction() : (item.GetMenu() ? item.GetMenu()->menuAction() : nullptr);
    }
    return nullptr;
}
} // namespace SelectionClipboardTest
