#pragma once
// The PNG options as controls: the compression level in the general area,
// the colour space and the ICC profile in the advanced area. There is no
// interlace control, and greyscale is not offered.

#include "VNFormatCompressionWidget.h"
#include "VNPNGCompressionSettings.h"

namespace Ui
{
class WriterPNGBasic;
class WriterPNGAdvanced;
} // namespace Ui

class FORMATPANELS_EXPORT VNPNGCompressionWidget : public VNFormatCompressionWidget
{
    Q_OBJECT
public:
    explicit VNPNGCompressionWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~VNPNGCompressionWidget() override;

    VNPNGCompressionSettings GetSettings() const;
    void SetSettings(const VNPNGCompressionSettings& settings);

    QByteArray SerializeSettings() const override;
    void RestoreSettings(const QByteArray& settings) override;

private:
    // 2 when RGB 8 bit is checked, else 3.
    int GetColorSpace() const;

    Ui::WriterPNGBasic* m_pBasic;
    Ui::WriterPNGAdvanced* m_pAdvanced;
};
