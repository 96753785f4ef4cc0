#pragma once
// The Auto crop dialog: finds the part of the composite that differs from a
// border colour (the top-left pixel, the bottom-right pixel or the average of
// the chosen sides) or from transparency, and crops the canvas to it on the
// chosen sides as one "Auto crop" step. The mode, the sides and the tolerance
// are user values, read when the dialog is built and written when it is
// accepted.

#include "KLDialog.h"

#include <memory>

class AutoCropDialogForm;
class IDocumentView;

class AutoCropTool : public KLDialog
{
    Q_OBJECT
public:
    enum Mode
    {
        TransparentMode = 0,
        LeftTopPixelMode = 1,
        BottomRightPixelMode = 2,
        AutoMode = 3
    };
    enum Side
    {
        LeftSide = 1,
        TopSide = 2,
        RightSide = 4,
        BottomSide = 8
    };

    AutoCropTool(IDocumentView* view, QWidget* parent);
    ~AutoCropTool() override;

private slots:
    void OnAccepted();

private:
    Q_DISABLE_COPY(AutoCropTool)

    int Mode() const;
    int Sides() const;
    void LoadSettings();
    void SaveSettings();
    void Crop();
    void NothingToCrop();

    std::unique_ptr<AutoCropDialogForm> m_form;
    IDocumentView* m_view;
};
