#pragma once
// Fixtures of the fill can tests: documents of known pixels, the state of a
// layer or mask as plain values, the tool on a shown view with its layer
// picked, presses that wait for their step, and PNG patterns written for the
// test.

#include "KLCompositing.h"
#include "KLDocumentLockers.h"
#include "KLDocumentModel.h"
#include "KeloUndoStack.h"
#include "PatternSelectWidget.h"
#include "ViewToolMouseSupport.h"
#include "fillcan/FillCan_p.h"

#include <QtCore/QFutureWatcher>
#include <QtCore/QSemaphore>
#include <QtCore/QThread>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QSpinBox>

namespace FillCanTest
{
using Image = KLImage<KLRGBA32i, 128, 128>;

// An image from rows of 0xAARRGGBB values.
inline Image FromRows(const QVector<QVector<quint32>>& rows)
{
    Image image(unsigned(rows.isEmpty() ? 0 : rows.first().size()), unsigned(rows.size()));
    for (int y = 0; y < rows.size(); ++y)
        for (int x = 0; x < rows.at(y).size(); ++x)
            image.SetColor(x, y, KLRGBA32i(rows.at(y).at(x)));
    return image;
}

inline Image Plain(const QSize& size, quint32 colour)
{
    Image image(unsigned(size.width()), unsigned(size.height()));
    image.Fill(KLRGBA32i(colour));
    return image;
}

inline QVector<quint32> PixelsOf(const Image& image)
{
    QVector<quint32> pixels;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            pixels << image.GetColor(x, y).argb;
    return pixels;
}

// Makes the mask the document's selection at the offset.
inline void Select(KLDocumentInterface* document, const Image& mask, const QPoint& offset)
{
    document->SetSelectionMask(mask, offset);
    document->EndEditSelection();
}

// A layer's or mask's rectangle and pixels.
struct TargetState
{
    QRect rect;
    QVector<quint32> pixels;
    bool operator==(const TargetState& other) const { return rect == other.rect && pixels == other.pixels; }
};

inline TargetState ReadTarget(KLDocumentInterface* document, uint index, bool mask)
{
    KLDocumentLayerLockerForRead locker(document, index);
    TargetState state;
    state.rect = mask ? document->GetMaskOffset(index) : document->GetLayerOffset(index);
    const Image* image = mask ? document->GetMaskImage(index) : document->GetLayerImage(index);
    if (image)
        state.pixels = PixelsOf(*image);
    return state;
}

// The pixel of a state at a document point (0 outside).
inline quint32 PixelAt(const TargetState& state, const QPoint& point)
{
    if (!state.rect.contains(point))
        return 0;
    const QPoint local = point - state.rect.topLeft();
    return state.pixels.at(local.y() * state.rect.width() + local.x());
}

// Holds a write lock from a thread of its own until released.
// Locker is made from the document alone.
template <class Locker>
class HeldLock
{
public:
    explicit HeldLock(KLDocumentInterface* document)
    {
        m_thread.reset(QThread::create([this, document] {
            Locker locker(document);
            m_taken.release();
            m_release.acquire();
        }));
        m_thread->start();
        m_taken.acquire();
    }
    ~HeldLock() { Release(); }
    void Release()
    {
        if (m_released)
            return;
        m_released = true;
        m_release.release();
        m_thread->wait();
    }

private:
    std::unique_ptr<QThread> m_thread;
    QSemaphore m_taken;
    QSemaphore m_release;
    bool m_released = false;
};

// A square PNG pattern of the size, written into the folder; pixel (x, y)
// takes colours[(y * size + x) % count].
inline QString WritePattern(const QTemporaryDir& folder, const QString& name, int size,
                            const QList<quint32>& colours)
{
    QImage image(size, size, QImage::Format_ARGB32);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            image.setPixel(x, y, colours.at((y * size + x) % colours.size()));
    const QString path = folder.filePath(name + QStringLiteral(".png"));
    return image.save(path) ? path : QString();
}

// The fill can on a shown view of a new document whose layers are given top
// first; nothing of it is active until Activate.
struct FillCanBench : ViewToolMouse::ToolBench<FillCanPrivate>
{
    explicit FillCanBench(const QSize& size = QSize(10, 8), const QList<quint32>& colours = {0xFFFF0000u})
        : ToolBench(size, colours)
    {
        QDir::setSearchPaths(QStringLiteral("theme"), {QStringLiteral(":/Light")});
    }

    KLDocumentInterface* Document() const { return shown->document; }
    VNDocumentView* View() const { return shown->View(); }
    KeloUndoStack* Stack() const { return View()->GetHistory(); }
    QFutureWatcherBase* Watcher() const { return tool->findChild<QFutureWatcherBase*>(); }

    // Picks the layer of the index alone and marks its pixels or its mask as
    // the target.
    void Pick(int index, bool mask = false) const
    {
        QItemSelectionModel* selection = View()->GetLayerSelection();
        selection->setCurrentIndex(selection->model()->index(index - 1, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        KLDocumentModel* model = View()->GetModel();
        model->SetLayerSelected(uint(index - 1), !mask);
        model->SetMaskSelected(uint(index - 1), mask);
    }

    // A control of the settings widget by object name.
    template <class Control>
    Control* Setting(const char* name) const
    {
        return tool->GetToolWidget()->findChild<Control*>(QLatin1String(name));
    }
    template <class Control>
    Control* BarControl(const char* name) const
    {
        return tool->GetToolBar()->findChild<Control*>(QLatin1String(name));
    }

    // Presses and waits until the job has ended and the document lock is back.
    bool PressAndWait(const QPointF& at)
    {
        tool->OnMousePressSlot(at, Qt::LeftButton);
        return QTest::qWaitFor([this] { return !Document()->GetLockState() && !QGuiApplication::overrideCursor(); }, VARNEX_TRY_TIMEOUT_MS);
    }

    // Adds the PNG patterns to the option bar's list and makes the first one
    // current, in "Pattern" mode.
    void UsePattern(const QString& path) const
    {
        PatternSelectWidget* list = tool->GetPatternList();
        list->AddItem(path, QString());
        list->SelectItem(int(list->ItemsCount()) - 1);
        Setting<QComboBox>("m_pFillModeCmb")->setCurrentIndex(1);
    }
};
} // namespace FillCanTest
