#pragma once
// The PNG options asked before a PNG file is written: the option widget with
// a footer holding "Don't ask (use default settings)", OK and Cancel. The
// caller sets the title, runs it with Exec and reads the settings and the box
// after an accepted run.

#include "KLDialog.h"
#include "VNPNGCompressionSettings.h"
#include "formatpanels_export.h"

class VNPNGCompressionWidget;
class VNCompressionDialogFrame;

class FORMATPANELS_EXPORT VNPNGCompressionDialog : public KLDialog
{
    Q_OBJECT
public:
    explicit VNPNGCompressionDialog(QWidget* parent = nullptr);
    ~VNPNGCompressionDialog() override;

    VNPNGCompressionSettings GetSettings() const;
    void SetSettings(const VNPNGCompressionSettings& settings);
    // Whether "Don't ask (use default settings)" is checked.
    bool DontShowSettings() const;

private slots:
    // The first toggle shows where the question can be turned back on.
    void OnDontShowToggled(bool);

private:
    VNPNGCompressionWidget* m_pWidget;
    VNCompressionDialogFrame* m_pFrame;
};
