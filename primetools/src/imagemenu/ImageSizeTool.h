#pragma once
// The Image size dialog: the document's size in pixels, percent, inches or
// millimetres with a new resolution, the proportions kept when asked, and a
// resampling method. Before OK everything is arithmetic on the dialog's own
// numbers, whose fields are views of them: the dialog writes a field with its
// signals blocked, so the handlers run only for the user's edits. OK with a
// size of 1 to 10000 pixels each way pushes one "Resize image" step; other
// sizes keep the dialog open with a warning of the allowed ranges.

#include "KLDialog.h"
#include "LengthUnit.h"

#include <QtCore/QList>
#include <QtGui/QPixmap>

#include <memory>

class IDocumentView;
class ImageSizeDialogForm;
class KLDocumentInterface;
class QDoubleSpinBox;

class ImageSizeTool : public KLDialog
{
    Q_OBJECT
public:
    ImageSizeTool(IDocumentView* view, QWidget* parent);
    ~ImageSizeTool() override;

private slots:
    void OnContrainProportions(bool on);
    void OnWidthUnitChanged(int index);
    void OnHeightUnitChanged(int index);
    void OnNewWidthChanged(double value);
    void OnNewHeightChanged(double value);
    void OnReset();
    void OnResolutionChanged(double value);
    void OnAccept();
    void OnAccepting();

private:
    Q_DISABLE_COPY(ImageSizeTool)

    enum Part
    {
        WidthLabel = 1,
        HeightLabel = 2,
        WidthField = 4,
        HeightField = 8,
        AllParts = 15
    };
    enum UnitIndex
    {
        PixelIndex = 0,
        PercentIndex = 1,
        FirstPhysicalIndex = 2
    };

    KLDocumentInterface* Document() const;
    // The unit of a list index: pixels (also for percent) or a physical unit.
    LengthUnit UnitAt(int index) const;
    bool IsPhysical(int index) const;
    // A pixel length of the field's physical unit, at the resolution field's value.
    double ToPixels(int index, double value) const;
    double FromPixels(int index, double pixels) const;
    void ChooseUnit(int index);
    void ShowLinks(bool on);
    void SetField(QDoubleSpinBox* field, double value);
    void SetDecimals(int index);
    void Refresh(int parts);
    void UpdateTitle();
    QString LimitsText() const;

    std::unique_ptr<ImageSizeDialogForm> m_form;
    IDocumentView* m_view;
    QList<LengthUnit> m_units;
    QPixmap m_link1;
    QPixmap m_link2;
    int m_oldWidth = 0;
    int m_oldHeight = 0;
    int m_newWidth = 0;
    int m_newHeight = 0;
    double m_oldResolution = 0.0;
    bool m_constrain = true;
};
