#pragma once
// Fixtures of the colour range tests: the tool in its adaptor on the handle
// of a shown view over a document whose columns have colours of their own,
// its dialog opened from the Select menu and moved off the view, picks by
// scene presses, the swatch row as the grid shows it, and a gate that holds
// the background work.

#include "CompositeProbe.h"
#include "KLDialog.h"
#include "KeloCommand.h"
#include "KLViewTool.h"
#include "KeloAppKeyHook.h"
#include "SelectionClipboardTestSupport.h"
#include "VNToolGroupManager.h"
#include "selectionmenu/ColorRangeSelect_p.h"

#include <QtCore/QDir>
#include <QtCore/QMutex>
#include <QtCore/QSemaphore>
#include <QtCore/QThreadPool>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGraphicsSceneMouseEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>

namespace ColorRangeTest
{
using Image = KLDocumentInterface::Image;

// Column x of the document has red 30 x, green 100, blue 200, opaque.
inline quint32 ColumnColour(int x)
{
    return 0xFF000000u | (quint32(30 * x) << 16) | (100u << 8) | 200u;
}

inline Image Columns(const QSize& size)
{
    Image image(unsigned(size.width()), unsigned(size.height()));
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.SetColor(x, y, KLRGBA32i(ColumnColour(x)));
    return image;
}

// Holds the background functions named until released; counts their runs.
class WorkGate
{
public:
    explicit WorkGate(const QString& function)
    {
        ColorRangeSelectPrivate::SetWorkGate([this, function](const QString& name) {
            {
                QMutexLocker locker(&m_lock);
                ++m_runs[name];
            }
            if (name == function)
                m_open.tryAcquire(1, 20000);
        });
    }
    ~WorkGate()
    {
        m_open.release(100);
        QThreadPool::globalInstance()->waitForDone();
        ColorRangeSelectPrivate::SetWorkGate(nullptr);
    }
    WorkGate(const WorkGate&) = delete;
    WorkGate& operator=(const WorkGate&) = delete;

    void Open(int runs = 1) { m_open.release(runs); }
    int Runs(const QString& name)
    {
        QMutexLocker locker(&m_lock);
        return m_runs.value(name);
    }

private:
    QMutex m_lock;
    QMap<QString, int> m_runs;
    QSemaphore m_open;
};

struct RangeBench
{
    explicit RangeBench(const QSize& size = QSize(8, 4))
    {
        QDir::setSearchPaths(QStringLiteral("theme"), {QStringLiteral(":/Light")});
        shown.reset(new SelectionClipboardTest::Shown(fixture, size, {0xFF000000u}));
        document = shown->document;
        {
            KLDocumentLayerLockerForWrite locker(document, 1);
            *document->GetLayerImage(1) = Columns(size);
        }
        document->Recompose(QRect());
        CompositeProbe::Settle(document);
        tool = new ColorRangeSelectPrivate(nullptr);
        adaptor.reset(new KLViewTool(tool));
        adaptor->SetDocumentView(&shown->handle);
        dialog = tool->Dialog();
    }
    ~RangeBench()
    {
        if (dialog && dialog->isVisible())
            dialog->Reject();
        adaptor.reset();
        shown.reset();
    }
    RangeBench(const RangeBench&) = delete;
    RangeBench& operator=(const RangeBench&) = delete;

    QAction* Entry() const { return SelectionClipboardTest::EntryAction(*tool, 4, 11); }
    template <class Control>
    Control* Find(const char* name) const
    {
        return dialog->findChild<Control*>(QLatin1String(name));
    }
    // Opens the dialog from its menu entry, off the view, a child focused.
    void Open()
    {
        Entry()->trigger();
        dialog->move(5000, 5000);
        Find<QSpinBox>("m_pToleranceSpin")->setFocus();
    }
    void Accept() { Find<QDialogButtonBox>("buttonBox")->button(QDialogButtonBox::Ok)->click(); }
    // A press on document pixel (x, y).
    void Pick(int x, int y)
    {
        QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMousePress);
        event.setScenePos(QPointF(x, y));
        event.setButton(Qt::LeftButton);
        event.setButtons(Qt::LeftButton);
        QCoreApplication::sendEvent(shown->handle.GetScene(), &event);
        QGraphicsSceneMouseEvent release(QEvent::GraphicsSceneMouseRelease);
        release.setScenePos(QPointF(x, y));
        release.setButton(Qt::LeftButton);
        QCoreApplication::sendEvent(shown->handle.GetScene(), &release);
    }
    QGridLayout* Grid() const
    {
        auto* area = Find<QScrollArea>("m_pColorArea");
        return area && area->widget() ? qobject_cast<QGridLayout*>(area->widget()->layout()) : nullptr;
    }
    // The swatches in grid column order, each by the red of its colour;
    // empty at a column without one.
    QStringList Row() const
    {
        QStringList reds;
        QGridLayout* grid = Grid();
        for (int column = 0; column < grid->columnCount(); ++column)
        {
            QLayoutItem* item = grid->itemAtPosition(0, column);
            auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
            if (label && label->pixmap())
                reds << QString::number(qRed(label->pixmap()->toImage().pixel(8, 8)));
        }
        return reds;
    }
    int Swatches() const { return Grid()->count(); }
    // Clicks the swatch in the grid's column.
    void ClickSwatch(int column) const
    {
        QWidget* swatch = Grid()->itemAtPosition(0, column)->widget();
        QMouseEvent press(QEvent::MouseButtonPress, swatch->geometry().center(), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(swatch->parentWidget(), &press);
    }
    QString Rgb() const
    {
        return Find<QLabel>("m_pRValLbl")->text() + QLatin1Char(',') + Find<QLabel>("m_pGValLbl")->text() +
               QLatin1Char(',') + Find<QLabel>("m_pBValLbl")->text();
    }

    SelectionClipboardTest::Panels panels;
    DocumentFixture fixture;
    std::unique_ptr<SelectionClipboardTest::Shown> shown;
    KLDocumentInterface* document = nullptr;
    ColorRangeSelectPrivate* tool = nullptr;
    std::unique_ptr<KLViewTool> adaptor;
    QPointer<KLDialog> dialog;
};
} // namespace ColorRangeTest
