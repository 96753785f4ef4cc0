#pragma once
// Fixtures of the gradient tool tests: the tool on a shown view of a new
// document with a current gradient of its own, the line drawn on the canvas
// through the tool's scene filter, waiting for a job's end, and a temporary
// user folder.

#include "FillCanTestSupport.h"
#include "GradientTestApplication.h"
#include "gradientprivate/GradientTool.h"
#include "gradientprivate/GradientToolForms.h"
#include "gradientprivate/GradientTool_p.h"
#include "KLCommonComboBox.h"
#include "VNApplication.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGraphicsSceneMouseEvent>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>

namespace GradientTest
{
using Image = GradientPrivate::Image;
using FillCanTest::FromRows;
using FillCanTest::PixelsOf;
using FillCanTest::Plain;
using FillCanTest::ReadTarget;
using FillCanTest::TargetState;

// The user values and the gradient file in a folder of the test's own.
inline void UseUserFolder(const QTemporaryDir& folder)
{
    VNApplication::SetUserDataFolder(folder.path());
}

inline GradientPrivate::Gradient BlackToWhite()
{
    return {GradientStop(0.0, QColor(0, 0, 0)), GradientStop(1.0, QColor(255, 255, 255))};
}

// The gradient tool, not yet active, on a shown view of a document of the
// size with layers of the colours (top first); its current gradient runs
// from black to white.
struct GradientBench
{
    explicit GradientBench(const QSize& size = QSize(400, 300), const QList<quint32>& colours = {0xFF406080u})
    {
        QDir::setSearchPaths(QStringLiteral("theme"), {QStringLiteral(":/Light")});
        shown.reset(new ViewToolMouse::ShownView(fixture, size, colours));
        tool.reset(new GradientTool);
        d = tool->Private();
        d->m_gradients = {BlackToWhite()};
        d->m_currentIndex = 0;
        handle.SetWidget(shown->widget.get());
        tool->SetDocumentView(&handle);
    }
    ~GradientBench()
    {
        tool.reset();
        shown.reset();
    }
    GradientBench(const GradientBench&) = delete;
    GradientBench& operator=(const GradientBench&) = delete;

    KLDocumentInterface* Document() const { return shown->document; }
    VNDocumentView* View() const { return shown->View(); }
    QGraphicsScene* Scene() const { return shown->Scene(); }
    KeloUndoStack* Stack() const { return View()->GetHistory(); }

    bool Activate() { return VNToolGroupManager::Activate(tool->GetActivateAction()); }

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

    // A scene mouse event through the tool's filter, as the scene gets it:
    // the scene the tool is attached to, else the shown view's.
    void SceneEvent(QEvent::Type type, const QPointF& at, Qt::MouseButtons buttons)
    {
        QGraphicsSceneMouseEvent event(type);
        event.setScenePos(at);
        event.setButton(Qt::LeftButton);
        event.setButtons(buttons);
        d->eventFilter(d->m_canvasScene ? d->m_canvasScene.data() : Scene(), &event);
    }
    // A press at from and a drag to to; the line stays on the canvas.
    void StartLine(const QPointF& from, const QPointF& to)
    {
        SceneEvent(QEvent::GraphicsSceneMousePress, from, Qt::LeftButton);
        SceneEvent(QEvent::GraphicsSceneMouseMove, to, Qt::LeftButton);
    }
    // The release that ends the line and starts the job.
    void EndLine(const QPointF& at) { SceneEvent(QEvent::GraphicsSceneMouseRelease, at, Qt::NoButton); }

    // The request the line being dragged makes, or a default one when it
    // makes none.
    GradientPrivate::GradientJobData Request()
    {
        GradientPrivate::GradientJobData data;
        made = d->MakeJobData(data);
        return data;
    }

    // Waits until no job runs and the document lock is back.
    bool WaitIdle()
    {
        return QTest::qWaitFor(
            [this] { return d->m_idle && !Document()->GetLockState() && !QGuiApplication::overrideCursor(); }, VARNEX_TRY_TIMEOUT_MS);
    }

    ToolContainerTest::PanelFixture panels;
    DocumentFixture fixture;
    std::unique_ptr<ViewToolMouse::ShownView> shown;
    IDocumentView handle;
    std::unique_ptr<GradientTool> tool;
    GradientPrivate* d = nullptr;
    bool made = false;
};
} // namespace GradientTest
