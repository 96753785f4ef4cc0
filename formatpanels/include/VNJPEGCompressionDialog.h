#pragma once
// The JPEG options asked before a JPEG file is written: the option widget with
// a footer holding "Don't ask (use default settings)", OK and Cancel. The
// caller sets the title, runs it with Exec and reads the settings and the box
// after an accepted run.

#include "KLDialog.h"
#include "VNJPEGCompressionSettings.h"
#include "formatpanels_export.h"

class VNJPEGCompressionWidget;
class VNCompressionDialogFrame;

class FORMATPANELS_EXPORT VNJPEGCompressionDialog : public KLDialog
{
    Q_OBJECT
public:
    explicit VNJPEGCompressionDialog(QWidget* parent = nullptr);
    ~VNJPEGCompressionDialog() override;

    VNJPEGCompressionSettings GetSettings() const;
    void SetSettings(const VNJPEGCompressionSettings& settings);
    // Whether "Don't ask (use default settings)" is checked.
    bool DontShowSettings() const;

private slots:
    // The first toggle shows where the question can be turned back on.
    void OnDontShowToggled(bool);

private:
    VNJPEGCompressionWidget* m_pWidget;
    VNCompressionDialogFrame* m_pFrame;
};
