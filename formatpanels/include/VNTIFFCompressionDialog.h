#pragma once
// The TIFF options asked before a TIFF file is written: the option widget with
// a footer holding "Don't ask (use default settings)", OK and Cancel. The
// caller sets the title, runs it with Exec and reads the settings and the box
// after an accepted run.

#include "KLDialog.h"
#include "VNTIFFCompressionSettings.h"
#include "formatpanels_export.h"

class VNTIFFCompressionWidget;
class VNCompressionDialogFrame;

class FORMATPANELS_EXPORT VNTIFFCompressionDialog : public KLDialog
{
    Q_OBJECT
public:
    explicit VNTIFFCompressionDialog(QWidget* parent = nullptr);
    ~VNTIFFCompressionDialog() override;

    VNTIFFCompressionSettings GetSettings() const;
    void SetSettings(const VNTIFFCompressionSettings& settings);
    // Whether "Don't ask (use default settings)" is checked.
    bool DontShowSettings() const;

private slots:
    // The first toggle shows where the question can be turned back on.
    void OnDontShowToggled(bool);

private:
    VNTIFFCompressionWidget* m_pWidget;
    VNCompressionDialogFrame* m_pFrame;
};
