#pragma once
// The colour range selection: a dialog over the document view in which the
// user gathers sample colours (picked on the image or chosen in a colour
// dialog), a tolerance and a combination mode, with a black-and-white preview
// of the matching pixels computed in the background. Accepting selects every
// pixel of the composite within the tolerance of a sample, combined with the
// selection by the mode, as one undoable command.

#include "KLDialogViewToolBase.h"

#include <QtCore/QFutureWatcher>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <functional>
#include <memory>
#include <set>

class KLColorTransformBase;
class KLDialog;
class QAction;
class QFrame;
class QGridLayout;
class QLabel;
union KLRGBA32i;
template <class P, int TW, int TH>
class KLImage;

namespace Ui
{
class SelectColorRangeDlg;
}

class ColorRangeSelectPrivate : public KLDialogViewToolBase
{
    Q_OBJECT
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;
    // First the display colour (what the swatch shows), second the document
    // colour (what pixels are compared with).
    using ColorPairs = QList<QPair<QColor, QColor>>;

    struct ConvertResult
    {
        QColor picked;
        QColor display;
    };
    struct ColorRangeResult
    {
        QImage preview;
    };

    explicit ColorRangeSelectPrivate(QObject* parent);
    ~ColorRangeSelectPrivate() override;

    bool eventFilter(QObject* watched, QEvent* event) override;
    QList<QMenu*> GetMenus() override;
    QList<int> GetMenuIds() override;
    std::set<MainMenuItem> GetMenuItems() override;

    // The background work: the colour as picked and as shown through the
    // transform (may be null); the preview of the pairs under the tolerance,
    // centred in a transparent picture of the label's size.
    static ConvertResult ConvertColor(KLColorTransformBase* transform, QColor color);
    static ColorRangeResult ComputePreview(ColorPairs colors, unsigned int tolerance, QRect label,
                                           Image preview);
    // True when some pair's document colour lies within the tolerance of the
    // packed 0xAARRGGBB pixel in red, green, blue and alpha.
    static bool MatchesColorRange(const ColorPairs& colors, int tolerance, quint32 pixel);
    // The mask of the pixels of image that match: 0xFF000000 where they do,
    // 0 elsewhere; the rows are spread over the global pool.
    static Image MatchMask(const ColorPairs& colors, int tolerance, const Image& image);

    // Called on the worker thread at the start of each background function
    // with its name ("ConvertColor", "ComputePreview"); a test holds the
    // work there. May be set while no work runs.
    using WorkGate = std::function<void(const QString& function)>;
    static void SetWorkGate(const WorkGate& gate);

    // The dialog (for the tests and the base).
    KLDialog* Dialog() const { return m_dialog; }

signals:
    void SelectColor(int index);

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
    void onActivate();
    void DocumentLocked();
    void DocumentUnlocked();
    void OnDocumentViewChangedSlot(IDocumentView* oldView, IDocumentView* newView);
    void OnMousePressSlot(QPointF scenePos, Qt::MouseButton button);
    void OnMouseMoveSlot(QPointF scenePos, Qt::MouseButtons buttons);
    void OnProcessPointSlot(QPointF scenePos);
    void OnProcessColorSlot();
    void OnToleranceChanged(int value);
    void OnConversionFinishedSlot();
    void OnSelectionFinishedSlot();
    void OnConversionRadyAt(int index);
    void OnSelectionRadyAt(int index);
    void OnSelectColor(int index);
    void OnRemoveCurrentColor();
    void OnClearColors();
    void OnKeyPress(int key);
    void OnChooseColor();

private:
    Q_DISABLE_COPY(ColorRangeSelectPrivate)

    int SwatchIndexAt(const QPoint& point) const;
    static void PaintSwatch(QLabel* label, const QColor& color);
    static void PaintSelectedSwatch(QLabel* label, const QColor& color);
    void ApplyColorRange();
    // Appends a sample for the pair unless it is there already; false when
    // the pair was there.
    bool AddSample(const QColor& display, const QColor& document);
    void StartConversion(const QColor& color);
    void StartPreview();
    void UpdateRemoveAll();
    void RestoreWaitCursor();

    QList<int> m_menuIds;
    std::set<MainMenuItem> m_menuItems;
    QList<QAction*> m_actions;
    std::unique_ptr<Ui::SelectColorRangeDlg> m_form;
    KLDialog* m_dialog = nullptr;
    QFutureWatcher<ConvertResult> m_conversionWatcher;
    int m_busyFlags = 0;
    QColor m_pendingColor;
    QList<QLabel*> m_swatches;
    ColorPairs m_colors;
    QFrame* m_swatchFrame = nullptr;
    QGridLayout* m_swatchGrid = nullptr;
    int m_currentIndex = -1;
    Image* m_previewImage = nullptr;
    QFutureWatcher<ColorRangeResult> m_previewWatcher;

    QPointer<KLDocumentInterface> m_connectedDocument;
    // The accept has set the wait cursor and not restored it yet.
    bool m_waitCursor = false;
};
