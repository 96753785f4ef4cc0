#pragma once
// The fill can: a click on the document fills the region around the clicked
// pixel (or every pixel like it) of the selected layer or of its mask with
// the foreground colour or a pattern, at the chosen opacity and blend mode,
// as one undoable step "Fill" or "Fill with mask".
//
// The pixel work runs as one job at a time on the global pool (FillJob.cpp)
// and reports back through the tool's watcher. The press hands the job its
// own document and remembers that document and the view's undo stack, so a
// result always goes back to where it was pressed, or nowhere when either is
// gone. A press while a job runs first waits for it and commits it. While a
// job runs the tool holds the document lock, the application shortcuts are
// off and the wait cursor shows; after a second a busy dialog replaces it.
// The settings live twice, in the option bar and in the settings widget
// (FillCanForms.cpp); fourteen shortcuts switch the blend mode while the tool
// is active.

#include "KLImage"
#include "KLPixelTypes.h"
#include "KLShortcut.h"
#include "KLViewToolBase.h"
#include "OToolBoxButton.h"
#include "PaintJobCompletion.h"
#include "PatternSelectWidget.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFutureWatcher>
#include <QtCore/QItemSelection>
#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtGui/QBrush>
#include <QtGui/QKeySequence>

#include <array>
#include <memory>

namespace Ui
{
class FillCanToolBar;
class FillCanToolWidget;
} // namespace Ui

class KLDocumentInterface;
class KeloUndoStack;

// What the tool hands to a job, by value; the job never touches a widget.
struct FillJobData
{
    // The pressed pixel, both coordinates rounded down.
    QPoint seed;
    // 0.0 to 1.0.
    double opacity = 1.0;
    bool antialiasing = false;
    bool contiguous = false;
    bool allLayers = false;
    bool ignoreTransparency = false;
    // The target mask's type; read by the mask job only.
    bool maskType = false;
    QBrush brush;
    // Document index of the target layer (1 and up).
    int layerIndex = -1;
    // 0 to 255.
    int tolerance = 32;
    // Index in the blend list (0 to 12).
    int blendIndex = 0;
    // The document of the press: the only one the job reads.
    KLDocumentInterface* document = nullptr;
};

// What a job gives back: both images and rectangles of the undo step.
struct FillJobResult
{
    using Image = KLImage<KLRGBA32i, 128, 128>;

    // The target's pixels before the fill over the part of the fill
    // rectangle that lies on the target.
    Image undoImage;
    // The target's pixels after the fill over the whole fill rectangle.
    Image redoImage;
    // The target's rectangle before the fill, in document coordinates.
    QRect undoGeometry;
    // The bounding rectangle of the filled region; null when nothing is filled.
    QRect redoGeometry;
    int layerIndex = 0;
    bool isMask = false;
    // 0 success, 1 a standard exception in the job, 2 any other exception.
    int error = 0;
};

class FillCanPrivate : public KLViewToolBase
{
    Q_OBJECT
public:
    // The busy dialog of a fill that takes longer than a second, "Fill can:".
    class FillCanProgress : public PaintJobProgress
    {
    public:
        FillCanProgress()
            : PaintJobProgress(nullptr, Qt::WindowFlags(),
                               QCoreApplication::translate("FillCanPrivate::FillCanProgress", "Fill can:"))
        {
        }
    };

    explicit FillCanPrivate(QObject* parent);
    // Waits for a running job and commits it without a message; gives the
    // document lock, the shortcuts and the cursor back.
    ~FillCanPrivate() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void timerEvent(QTimerEvent* event) override;

public:
    void SaveSettings() override;
    void LoadSettings() override;
    QList<QMenu*> GetMenus() override;
    QList<int> GetMenuIds() override;
    std::set<MainMenuItem> GetMenuItems() override;

protected:
    void EnterEvent(QEvent* event) override;

public:
    QWidget* GetToolWidget() override;
    QWidget* GetToolBar() override;
    OToolBoxButton* GetToolButton() override;
    int GetToolButtonPosition() override;

protected:
    void CreateToolBar() override;
    void CreateToolButton() override;
    void CreateToolWidget() override;
    QCursor GetToolCursor() override;

public:
    // 0 the selected layer (or its mask) can be filled, 10 it is locked, 20
    // its pixels are not editable, -1 there is no single target.
    int CheckFillTarget();

    // The jobs; they run on a pool thread and read only data.document.
    FillJobResult FillLayerJob(const FillJobData& data) const;
    FillJobResult FillMaskJob(const FillJobData& data) const;

    // The pattern list of the option bar, null before the bar exists.
    PatternSelectWidget* GetPatternList() const;

public slots:
    void ActivateSlot(bool on);
    void DocumentViewChangedSlot(IDocumentView* oldDocumentView, IDocumentView* newDocumentView);
    void OnMousePressSlot(QPointF pos, Qt::MouseButtons buttons);
    void ShowPatternSelectMenu(bool on);
    void FillModeChanged(int index);
    void PatternChanged(int index);
    void PatternDoubleClicked(int index);
    void OnShortcutActivated(QKeySequence sequence, int id);
    void OnJobReady(int index);
    void OnJobFinished();
    void OnCurrentLayerSelChanged(const QItemSelection& selected, const QItemSelection& deselected);

private:
    Q_DISABLE_COPY(FillCanPrivate)

    FillJobData ReadSettings() const;
    void StartJob(const FillJobData& data, bool mask);
    // The job's end: the watcher's result read as its step, and the tool's
    // words for it.
    static PaintJobStep JobStep(const FillJobResult& result);
    static PaintJobTexts JobTexts();
    // Gives back the cursor, the shortcuts and the document lock and closes
    // the busy dialog once the job has ended.
    void EndJob();
    void RemoveShortcuts();
    void CreateShortcuts();
    void SetPatternIcon(int index);

    // Guarded: the managers that show the widgets may dispose of them first.
    QPointer<QWidget> m_toolWidget;
    QPointer<QWidget> m_toolBar;
    QPointer<OToolBoxButton> m_toolButton;
    std::set<MainMenuItem> m_menuItems;
    QList<QMenu*> m_menus;
    QList<int> m_menuIds;
    std::unique_ptr<Ui::FillCanToolBar> m_bar;
    std::unique_ptr<Ui::FillCanToolWidget> m_widget;
    QPointer<PatternSelectWidget> m_patternList;
    std::array<QPointer<KLShortcut>, 14> m_shortcuts;
    QFutureWatcher<FillJobResult>* m_jobWatcher;
    int m_progressTimer = -1;
    FillCanProgress* m_progress = nullptr;

    // One job at a time, committed once into the document and the undo stack
    // of the press.
    PaintJobCompletion<FillJobResult> m_job;
    QPointer<QItemSelectionModel> m_layerSelection;
};
