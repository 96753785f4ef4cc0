#pragma once
// The invert adjustment: no parameters and no dialog. Its menu entry (Ctrl+I,
// after a separator) complements the colour of the selected raster layer, or
// the values of the selected layer's mask, within the selection if there is
// one and softened along its edge; the layers panel's mask entry "Invert"
// reaches the mask path directly. The pixels are worked on the pool behind a
// progress dialog that can cancel, and each change is one undo step
// "Invert". Styles, batches and adjustment layers use its two jobs.

#include "KLInPlaceAdjustment.h"

#include <QtCore/QPointer>

class KLDocumentModel;
class QAction;

class KLInvert : public KLInPlaceAdjustment
{
    Q_OBJECT
public:
    KLInvert();
    ~KLInvert() override;

    QIcon GetIcon() override;
    int GetFlags() override;
    void InitSessionData(const QString& session) override;
    // An unlocked document in the followed window with exactly one selected
    // row: its mask selected (any layer kind, any locks), or an unlocked
    // raster layer.
    bool CanActivate() override;
    void CreateActions() override;
    void UpdateActions() override;
    VNAdjustmentJob* CreateQImageJob(const QString& session, QImage* image, const QRect& rect,
                                     const QSize& referenceSize) override;
    VNAdjustmentJob* CreateImageJob(const QString& session, Image* image, const QRect& rect,
                                    const QSize& referenceSize) override;
    // Inverts what is selected now.
    void ApplyLast() override;

    // The menu action, null before CreateActions or without a menu.
    QAction* GetAction() const;

private slots:
    void OnInvertAction();
    void OnInvertMask();

private:
    void InvertMask(const Target& target);
    // Records a change of the target's mask as one undo step "Invert"; with
    // toggleType the mask type is flipped after the values are written. A
    // view without an undo stack gets the change done and forgotten.
    void PushMaskCommand(const Target& target, const QRect& redoGeometry, const QRect& undoGeometry,
                         const Image& undoImage, const QRect& undoRect, const Image& redoImage,
                         const QRect& redoRect, bool applyOnPush, bool toggleType);

    QPointer<QAction> m_action;
    QPointer<QAction> m_separator;
};
