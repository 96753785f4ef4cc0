#pragma once
// The Canvas size dialog: a new canvas width and height in pixels, inches or
// millimetres at the document's resolution, the proportions kept when asked,
// and one of nine anchors that places the old picture on the new canvas. OK
// moves every layer by the anchor's share of the size difference and sets the
// size as one "Canvas resize" step; nothing is scaled, and the layers keep
// their pixels outside a smaller canvas. The fields are views of the dialog's
// own numbers, written with their signals blocked.

#include "KLDialog.h"
#include "LengthUnit.h"

#include <QtCore/QList>

#include <functional>
#include <memory>

class CanvasSizeDialogForm;
class IDocumentView;
class KLAnchorSelection;
class KLCommonComboBox;
class KLDocumentInterface;
class QDoubleSpinBox;
class QLabel;

class CanvasSizeTool : public KLDialog
{
    Q_OBJECT
public:
    CanvasSizeTool(IDocumentView* view, QWidget* parent);
    ~CanvasSizeTool() override;

private slots:
    void OnAccepted();
    void OnWidthUnitsChanged(int index);
    void OnHeightUnitsChanged(int index);
    void OnWidthChanged(double value);
    void OnHeightChanged(double value);
    void OnConstrainProportions(bool on);

private:
    Q_DISABLE_COPY(CanvasSizeTool)

    // One dimension: its fields, its sizes in pixels and how the anchor
    // picker is told that it shrinks.
    struct Side
    {
        QDoubleSpinBox* field;
        KLCommonComboBox* units;
        QLabel* currentUnits;
        void (KLAnchorSelection::*shrink)(bool);
        int oldSize;
        int newSize;
    };
    // The resolutions at which the side's physical length stays within 1 to
    // 10000 pixels; none for a length of 0 pixels.
    struct Bounds
    {
        double low;
        double high;
        bool valid;
    };

    LengthUnit UnitOf(const Side& side) const;
    double Convert(const LengthUnit& from, const LengthUnit& to, double value) const;
    void ShowNewSize(Side& side);
    void Entered(Side& typed, Side& partner, double value, const std::function<double(int)>& partnerOf);
    void ChooseUnit(Side& side, Side& other, int index);
    Bounds Limit(Side& side);
    void UpdateRanges();
    void UpdateNewTitle();

    std::unique_ptr<CanvasSizeDialogForm> m_form;
    IDocumentView* m_view;
    QList<LengthUnit> m_units;
    KLAnchorSelection* m_anchor = nullptr;
    Side m_width;
    Side m_height;
};
