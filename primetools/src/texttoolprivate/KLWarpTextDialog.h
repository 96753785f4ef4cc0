#pragma once
// The warp text dialog: the warp style, its orientation and the bending and
// the two distortions of a text layer, each amount set with a slider (in
// hundredths) and a spin box. It edits one TextDeformation and announces
// every change a control makes at once, so that the caller can show it live;
// it never touches a document. SetDeformation takes the whole value, so a
// transformation and amounts outside the controls' ranges come back
// unchanged unless the user moves those controls.

#include "KLDialog.h"
#include "TextDeformation.h"

#include <memory>

namespace Ui
{
class WarpTextDialog;
} // namespace Ui

class KLWarpTextDialog : public KLDialog
{
    Q_OBJECT
public:
    explicit KLWarpTextDialog(QWidget* parent, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLWarpTextDialog() override;

    void SetDeformation(const TextDeformation& value);
    TextDeformation GetDeformation() const;

signals:
    // A control changed the value.
    void DeformationChanged();

public slots:
    void OnStyleChanged(int index);
    void OnHorizontalToggled(bool on);
    void OnVerticalToggled(bool on);
    void OnBendChanged(double value);
    void OnBendChanged(int position);
    void OnHDistortionChanged(double value);
    void OnHDistortionChanged(int position);
    void OnVDistortionChanged(double value);
    void OnVDistortionChanged(int position);

private:
    Q_DISABLE_COPY(KLWarpTextDialog)

    std::unique_ptr<Ui::WarpTextDialog> m_form;
    TextDeformation m_deformation;
};
