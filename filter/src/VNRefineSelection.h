#pragma once
// The refine selection filter: its image is the selection itself. Its dialog
// (from the Select menu) feathers the selection mask and shifts its edge,
// shows every result at once as the document's selection in the view mode the
// user picks (outline or a shield), and records the accepted selection as one
// selection command, warning when nothing or nothing more than half is
// selected. Cancel, or an Ok before any result arrived, puts the selection of
// the opening back. Never remembered for "Last filter".

#include "private/KLRecordFilter.h"
#include "VNRefineSelectionWidget.h"

class KLDocumentInterface;
class VNDocumentView;

class VNRefineSelection
    : public KLRecordFilter<VNRefineSelectionWidget, VNRefineSelectionProcessing::Params, KLRecordInRole0>
{
    Q_OBJECT
public:
    VNRefineSelection();
    ~VNRefineSelection() override;

    bool CanActivate() override;
    void CreateMenuAction() override;
    void UpdateActionState() override;
    void Activate() override;
    void AttachPreviewSource() override;
    void DetachPreviewSource() override;
    void TakePreviewResult() override;
    QAction* GetMenuAction() const;

public slots:
    void OnAcceptFinished(int result) override;
    void OnRejectFinished(int result) override;
    void OnSelectionMode();
    void OnShieldColor();

private slots:
    void OnRefineViewGone();

private:
    VNRefineSelectionWidget* RefineWidget();
    KLDocumentInterface* FollowedDocument(VNDocumentView** view = nullptr) const;
    void ApplyViewMode();
    void ApplySelectionMask(const Image& image, const QPoint& offset);
    void CommitSelection(const Image& previous, const QPoint& previousOffset);
    void EndRefine(VNRefineSelectionWidget* widget);

    // The Select menu owns the entry and may go first.
    QPointer<QAction> m_action;
    QPointer<VNDocumentView> m_view;
    QPointer<KLDocumentInterface> m_document;
    bool m_previewing = false;
    // The last result that arrived since the dialog opened, and whether one did.
    VNRefineSelectionProcessing::VNRefineSelectionResult m_lastResult;
    bool m_delivered = false;
};
