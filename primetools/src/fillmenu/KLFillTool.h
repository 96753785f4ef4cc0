#pragma once
// The Edit menu's fill commands: filling the selected layer, or its selected
// mask, with the foreground or background colour, transparency, a named
// colour or the fill options dialog's contents, and cleaning up the alpha of
// the selected layer. The pixel work runs on the pool behind a progress
// dialog and ends in one undo step on the view's stack.

#include "KLDialogViewToolBase.h"

#include <QtCore/QItemSelection>
#include <QtGui/QBrush>
#include <QtGui/QKeySequence>

#include <functional>
#include <set>

class KLDocumentInterface;
union KLRGBA32i;
template <class P, int TW, int TH>
class KLImage;
class QAction;
class QMenu;

class KLFillTool : public KLDialogViewToolBase
{
    Q_OBJECT
public:
    explicit KLFillTool(QObject* parent);
    ~KLFillTool() override;

    std::set<MainMenuItem> GetMenuItems() override;

    // The work of a layer fill, of a mask fill and of the alpha clean-up:
    // built on the GUI thread from tile-sharing copies, processed on a pool
    // thread.
    struct LayerFillCustomOperation;
    struct MaskFillCustomOperation;
    struct CleanupAlphaOperation;
    // Makes the alpha byte of a run of pixels of one tile opaque.
    class CleanupAlpha;

    // Called at the start of every operation's processing on the pool thread,
    // and with the undo text just before a command is built on the GUI
    // thread; a test throws from them to reach the error handling.
    using ProcessHook = std::function<void()>;
    using RecordHook = std::function<void(const QString& text)>;
    static void SetProcessHook(const ProcessHook& hook);
    static void SetRecordHook(const RecordHook& hook);

    void FillLayer(const QBrush& brush, unsigned mode, double opacity, unsigned layerIndex);
    void FillLayer(const QBrush& brush, unsigned mode, double opacity, unsigned layerIndex, const QString& text);
    void FillMask(const QBrush& brush, unsigned mode, double opacity, unsigned layerIndex);
    void FillMask(const QBrush& brush, unsigned mode, double opacity, unsigned layerIndex, const QString& text);
    void PushLayerChange(const KLImage<KLRGBA32i, 128, 128>& oldImage, const QString& text);

protected:
    void CreateToolBar() override;
    void CreateToolButton() override;
    void CreateToolWidget() override;
    QCursor GetToolCursor() override;
    QWidget* GetDialog() override;
    void OnDialogOpened() override;
    void OnDialogClosed() override;
    void OnDialogAccepted() override;
    void OnDialogRejected() override;

private slots:
    void OnCurrentDocumentChanged(IDocumentView* oldDocumentView, IDocumentView* newDocumentView);
    void OnCurrentLayerSelChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void OnLayerSelectionChanged(bool selected);
    void OnMaskSelectionChanged(bool selected);
    void OnLayerLocksChanged(uint layerIndex, uint lockFlags);
    void OnDocumentLocked(bool locked);
    void OnCleanupAlpha();
    void OnForeground();
    void OnBackground();
    void OnTransparent();
    void OnCustom();
    void OnGrey25();
    void OnGrey50();
    void OnGrey75();
    void OnWhite();
    void OnRed();
    void OnGreen();
    void OnBlue();
    void OnCyan();
    void OnMagenta();
    void OnYellow();
    void OnBlack();
    void OnActivatedAmbiguously(QKeySequence seq, int shortcutID);

private:
    Q_DISABLE_COPY(KLFillTool)

    bool CanFill() const;
    void UpdateActions();
    bool IsMaskSelected() const;
    uint GetSelectedLayerLocks() const;
    void Fill(const QBrush& brush, unsigned mode, double opacity);
    void Fill(const QBrush& brush, unsigned mode, double opacity, const QString& text);
    // A named colour: the same for a layer and a mask.
    void FillColour(const QColor& colour, const QString& text);
    void ConnectView(IDocumentView* view, bool connect);
    // Runs one fill or clean-up unless one already runs (a key-hook signal
    // handled inside the progress dialog's modal loop asks for nothing). A
    // std::exception on the GUI thread is logged and ends the work; anything
    // else is logged and thrown on.
    template <class Work>
    void RunOnce(Work work);
    void FillLayerLabelled(const QBrush& brush, unsigned mode, double opacity, unsigned layerIndex,
                           const QString& text, const QString& label);

    std::set<MainMenuItem> m_menuItems;
    QMenu* m_fillMenu = nullptr;
    QAction* m_cleanupAlpha = nullptr;
    QAction* m_foreground = nullptr;
    bool m_running = false;
};
