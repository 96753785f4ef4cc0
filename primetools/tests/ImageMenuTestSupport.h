#pragma once
// Fixtures of the Image menu tests: the panels, a shown document view over a
// factory document (a patterned top layer whose every pixel differs, over a
// plain one, or no layers where only the size matters), its handle and undo
// stack; the dialogs' controls by object name; a closer of the modal dialogs
// the tools open; and a stack that throws out of its pushes.

#include "CropToolTestSupport.h"
#include "KLDialog.h"
#include "KeloUndoStack.h"
#include "PushFailureTestSupport.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QPushButton>

#include <memory>

namespace ImageMenuTest
{
using CropToolTest::LayerState;
using CropToolTest::Pattern;
using CropToolTest::ReadLayer;

// The panels, a shown view of a document of the given size and its handle.
struct Stage
{
    // layers: 0 none, 1 the patterned layer alone, 2 over a plain one.
    explicit Stage(const QSize& size, int layers = 2, int dpi = 72)
    {
        QDir::setSearchPaths(QStringLiteral("theme"), {QStringLiteral(":/Light")});
        QList<quint32> colours;
        for (int i = 0; i < layers; ++i)
            colours << 0xFF102030u;
        shown.reset(new ViewToolMouse::ShownView(fixture, size, colours));
        document = shown->document;
        document->SetDPI(dpi);
        if (layers > 0)
        {
            KLDocumentLayerLockerForWrite locker(document, 1);
            *document->GetLayerImage(1) = CropToolTest::PatternImage(size);
        }
        handle.SetWidget(shown->widget.get());
    }
    ~Stage() { shown.reset(); }
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    KeloUndoStack* Stack() const { return handle.GetHistory(); }
    // Every layer's rectangle and pixels.
    QList<LayerState> Layers() const
    {
        QList<LayerState> layers;
        for (uint index = 1; index < document->GetLayersCount(); ++index)
            layers << ReadLayer(document, index);
        return layers;
    }

    ToolContainerTest::PanelFixture panels;
    DocumentFixture fixture;
    std::unique_ptr<ViewToolMouse::ShownView> shown;
    KLDocumentInterface* document = nullptr;
    IDocumentView handle;
};

template <class Widget>
Widget* Control(QWidget* dialog, const char* name)
{
    auto* widget = dialog->findChild<Widget*>(QLatin1String(name));
    if (!widget)
        qWarning("no control %s", name);
    return widget;
}

inline void ClickOk(QWidget* dialog)
{
    Control<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
}

// Rejects every modal dialog other than a message box that turns up, and
// keeps its class name and title.
class DialogCloser
{
public:
    DialogCloser()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this]() {
            auto* dialog = qobject_cast<KLDialog*>(QApplication::activeModalWidget());
            if (!dialog || dialog == m_last || qobject_cast<KLMessageBox*>(dialog))
                return;
            m_last = dialog;
            closed << QStringLiteral("%1|%2").arg(QLatin1String(dialog->metaObject()->className()),
                                                   dialog->windowTitle());
            dialog->Reject();
        });
        m_timer.start();
    }
    QStringList closed;

private:
    QTimer m_timer;
    QPointer<KLDialog> m_last;
};

using PushFailureTest::ThrowOnPush;
} // namespace ImageMenuTest
