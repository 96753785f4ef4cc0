#pragma once
// What the three option dialogs share: the main form in the dialog's content
// with the format widget in it, the footer form in the widget's footer area,
// OK and Cancel wired to the dialog, and the hint shown once per dialog.

class KLDialog;
class QCheckBox;
class VNFormatCompressionWidget;

namespace Ui
{
class WriterSettingsMain;
class WriterFooter;
} // namespace Ui

class VNCompressionDialogFrame
{
public:
    VNCompressionDialogFrame(KLDialog* dialog, VNFormatCompressionWidget* widget);
    ~VNCompressionDialogFrame();
    VNCompressionDialogFrame(const VNCompressionDialogFrame&) = delete;
    VNCompressionDialogFrame& operator=(const VNCompressionDialogFrame&) = delete;

    QCheckBox* DontShowBox() const;
    // The first call shows `text` as a transient hint over the main window;
    // later calls show nothing.
    void ShowHintOnce(const QString& text);

private:
    Ui::WriterSettingsMain* m_pMain;
    Ui::WriterFooter* m_pFooter;
    bool m_hintPending;
};
