#pragma once
// What the tests of the layers panel's selection operations share: the
// panel's own Delete and Ctrl+J actions, the selection set on a document,
// a feathered selection mask, the state of a layer or mask (rectangle and
// pixels) read under its lock so that undo and redo can be compared byte for
// byte, and what may happen while an operation lets the GUI thread's events
// run.

#include "DocumentFixture.h"
#include "DuringCallSupport.h"
#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "LayersWidget.h"
#include "StubDocument.h"
#include "VNDocumentView.h"

#include <QtCore/QThread>
#include <QtCore/QVector>
#include <QtTest/QTest>
#include <QtGui/QKeySequence>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTextBrowser>

#include <atomic>
#include <stdexcept>

namespace SelectionOps
{
using Image = KLDocumentInterface::Image;

// A rectangle with the pixels inside it, row by row.
struct State
{
    QRect rect;
    QVector<quint32> pixels;
    bool operator==(const State& other) const { return rect == other.rect && pixels == other.pixels; }
    quint32 At(const QPoint& point) const
    {
        return pixels.value((point.y() - rect.top()) * rect.width() + point.x() - rect.left());
    }
};

inline State Read(const Image* image, const QRect& rect)
{
    State state{rect, QVector<quint32>()};
    if (!image)
        return state;
    state.pixels.resize(image->GetWidth() * image->GetHeight());
    for (int y = 0; y < image->GetHeight(); ++y)
        image->GetRow(unsigned(y), state.pixels.data() + y * image->GetWidth(), unsigned(image->GetWidth() * 4));
    return state;
}

inline State LayerState(KLDocumentInterface* document, uint index)
{
    const KLDocumentLayerLockerForRead locker(document, index);
    return Read(document->GetLayerImage(index), document->GetLayerOffset(index));
}

inline State MaskState(KLDocumentInterface* document, uint index)
{
    const KLDocumentLayerLockerForRead locker(document, index);
    return Read(document->GetMaskImage(index), document->GetMaskOffset(index));
}

// Alpha rising along both axes, with every value from 0 to 255 met.
inline Image Feathered(const QSize& size)
{
    Image image(unsigned(size.width()), unsigned(size.height()));
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.SetColor(x, y, KLRGBA32i(quint32((x * 7 + y * 3) % 256) << 24 | 0x00102030u));
    return image;
}

// The mask becomes the document's selection at offset; its bounding
// rectangle is that of its pixels whose alpha is not 0.
inline void Select(KLDocumentInterface* document, const Image& mask, const QPoint& offset)
{
    document->SetSelectionMask(mask, offset);
    document->BeginEditSelection();
    document->EndEditSelection();
}

inline quint8 Alpha(quint32 pixel)
{
    return quint8(pixel >> 24);
}

// The text a message box shows.
inline QString MessageText(QWidget* box)
{
    const QTextBrowser* text = box->findChild<QTextBrowser*>();
    return text ? text->toPlainText() : QString();
}

// The rows of a test of what happens while an operation's work runs: nothing
// (an empty name), the panel loses its view, the view shows another
// document, or the document closes.
inline void AddWhileWorkingRows()
{
    QTest::addColumn<QString>("during");
    QTest::newRow("nothing happens") << QString();
    QTest::newRow("panel loses its view") << "no view";
    QTest::newRow("view shows another document") << "other";
    QTest::newRow("document closed") << "closed";
}

// Makes the row's event happen to the panel bound to view and document.
inline void HappenWhileWorking(const QString& during, LayersWidget& panel, VNDocumentView& view,
                               KLDocumentInterface* document, KLDocumentInterface* other)
{
    if (during == "no view" || during == "closed")
        panel.setDocumentView(nullptr);
    if (during == "other")
        view.SetDocument(other);
    if (during == "closed")
    {
        view.SetDocument(nullptr);
        KLDocumentFactory::Instance()->Release(document);
    }
}

// The panel's action with that shortcut.
inline QAction* PanelAction(LayersWidget& panel, const QKeySequence& key)
{
    for (QAction* action : panel.actions())
        if (action->shortcut() == key)
            return action;
    return nullptr;
}
// One raster layer of the given size and colour whose image fails to read on
// the GUI thread once armed: only at the failingRead-th read after arming, or
// at every read when failingRead is 0. A failure throws a std::exception, or
// an int when standard is false. Other threads (the thumbnails) read it
// freely. It counts the layer locks it holds.
class FailingLayerDocument : public StubDocument
{
public:
    FailingLayerDocument(bool standard, int side, quint32 colour, int failingRead)
        : StubDocument(0)
        , m_standard(standard)
        , m_side(side)
        , m_failingRead(failingRead)
        , m_layer(DocumentFixture::Filled(QSize(side, side), colour))
    {
    }
    uint GetLayersCount() const override { return 2; }
    QSize GetSize() const override { return QSize(m_side, m_side); }
    int GetWidth() const override { return m_side; }
    int GetHeight() const override { return m_side; }
    QRect GetLayerOffset(uint) const override { return QRect(0, 0, m_side, m_side); }
    LayerType GetLayerType(uint) const override { return RasterLayer; }
    const Image* GetLayerImage(uint) const override { return Read(); }
    Image* GetLayerImage(uint) override { return const_cast<Image*>(Read()); }
    void LockLayerForRead(uint) const override { ++locks; }
    void LockLayerForWrite(uint) override { ++locks; }
    void UnlockLayer(uint) const override { --locks; }

    std::atomic<bool> armed{false};
    mutable std::atomic<int> locks{0};

private:
    const Image* Read() const
    {
        if (armed && QThread::currentThread() == qApp->thread() &&
            (m_failingRead == 0 || ++m_reads == m_failingRead))
        {
            if (m_standard)
                throw std::runtime_error("layer gone");
            throw 5;
        }
        return &m_layer;
    }

    bool m_standard;
    int m_side;
    int m_failingRead;
    Image m_layer;
    mutable std::atomic<int> m_reads{0};
};
} // namespace SelectionOps
