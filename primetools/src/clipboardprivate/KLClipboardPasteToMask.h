#pragma once
// Pasting a clipboard picture into a layer mask: the picture's lightness
// becomes mask values, blended into the mask by the picture's alpha (and, with
// a selection, by the selection's value). The conversion runs on the thread
// pool behind a progress dialog, one row after the other, on copies of the
// images: it never touches the document. Cancelling stops it before its next
// row; the partly converted result is then of no use.

#include "KLImage"
#include "KLOperationProgress.h"
#include "KLPixelTypes.h"

#include <QtCore/QPoint>
#include <QtCore/QReadWriteLock>

#include <atomic>
#include <functional>

// What both conversions share: the stage signals, the cancel flag under its
// lock and the row loop.
class KLClipboardMaskConversion : public KLOperationProgress
{
    Q_OBJECT
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;

    // Called on the worker thread before every row of every stage (stage 0
    // "Prepare conversion", 1 "Mask conversion"); a test cancels from it.
    using RowHook = std::function<void(KLClipboardMaskConversion* conversion, int stage, int row)>;
    static void SetRowHook(const RowHook& hook);

    explicit KLClipboardMaskConversion(QWidget* parent);
    ~KLClipboardMaskConversion() override;

    // The converted mask; valid when IsCompleted.
    const Image& GetResult() const { return m_result; }
    // Process ran to its end without being cancelled or failing.
    bool IsCompleted() const { return m_completed; }

signals:
    void ConversionProgressRange(int minimum, int maximum);
    void ConversionPosition(int position);
    void ConversionLabel(const QString& text);

public slots:
    void OnCancel();

protected:
    // The start value of result pixels that the old mask does not cover.
    static KLRGBA32i MaskStart(bool maskType);
    // Runs the blender's rows with the stage's label and progress; false when
    // cancelled before a row.
    template <class Blender>
    bool RunStage(Blender& blender, int stage);
    void SetCompleted() { m_completed = true; }

    Image m_result;

private:
    bool IsCancelled() const;

    mutable QReadWriteLock m_lock;
    bool m_cancelled = false;
    std::atomic<bool> m_completed{false};
};

class KLClipboardPasteToMask : public KLClipboardMaskConversion
{
    Q_OBJECT
public:
    // The result's pixel (0, 0) is canvas point (0, 0); it has the picture's size.
    KLClipboardPasteToMask(const Image& picture, const Image& mask, const QPoint* maskPosition, bool maskType,
                           QWidget* parent);
    ~KLClipboardPasteToMask() override;

    void Process() override;

    // The picture's lightness laid over the mask value by the picture's alpha.
    static void BlendToMask(const KLRGBA32i& picture, KLRGBA32i& destination);

private:
    Image m_picture;
    Image m_mask;
    QPoint m_maskPosition;
    bool m_maskType;
};

class KLClipboardPasteToMaskBySelection : public KLClipboardMaskConversion
{
    Q_OBJECT
public:
    // The result's pixel (0, 0) is the selection position; its size is the
    // smaller of picture and selection mask in each dimension.
    KLClipboardPasteToMaskBySelection(const Image& picture, const Image& mask, const Image& selectionMask,
                                      const QPoint* maskPosition, const QPoint* selectionPosition, bool maskType,
                                      QWidget* parent);
    ~KLClipboardPasteToMaskBySelection() override;

    void Process() override;

    // As KLClipboardPasteToMask::BlendToMask, weighted by the selection value.
    static void BlendToMask(const KLRGBA32i& picture, KLRGBA32i& destination, const KLRGBA32i& selection);

private:
    Image m_picture;
    Image m_mask;
    Image m_selectionMask;
    QPoint m_maskPosition;
    QPoint m_selectionPosition;
    bool m_maskType;
};
