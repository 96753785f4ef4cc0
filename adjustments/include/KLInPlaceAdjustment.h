#pragma once
// The base of the adjustments without settings that change the selected
// layer at once from their menu entry (invert, desaturate): what a run works
// on, read once when it starts, and the run itself, which transforms the
// layer on the pool behind a modal progress dialog that can cancel, within
// the selection if there is one and softened along its edge, and records the
// change as one undo step. A run that is cancelled or ends short (the worker
// threw) changes, pushes and remembers nothing; the latter is logged.

#include "KLAdjustmentJobData.h"
#include "KLImageAdjustment.h"

class KLDocumentModel;

class KLInPlaceAdjustment : public KLImageAdjustment
{
    Q_OBJECT
public:
    KLInPlaceAdjustment(const QString& name, const QString& uid);
    ~KLInPlaceAdjustment() override;

protected:
    struct Target
    {
        VNDocumentView* view = nullptr;
        KLDocumentModel* model = nullptr;
        KLDocumentInterface* document = nullptr;
        uint row = 0;
        uint index = 0;
    };
    // Works the data's source on the pool behind the progress dialog with
    // that label; false when cancelled or ended short (result untouched).
    using Run = bool (*)(const QString& label, KLAdjustmentProcessing::JobData data, Image& result);

    // False without a followed document view or unless exactly one row is
    // selected.
    bool ReadTarget(Target& target) const;
    // Runs run over the target's raster layer: the empty-area message when the
    // selection misses the layer (or the layer is empty); else, once the run
    // has finished, the layer's new pixels, one undo step and the apply-last
    // command pointed at this adjustment.
    void RunOnLayer(const Target& target, Run run);
    void TellApplyLast();
};
