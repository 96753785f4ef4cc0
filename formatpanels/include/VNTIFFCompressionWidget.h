#pragma once
// The TIFF options as controls, all in the general area: compression and the
// ICC profile; RGB 8 bit is the only colour space offered.

#include "VNFormatCompressionWidget.h"
#include "VNTIFFCompressionSettings.h"

namespace Ui
{
class WriterTIFFBasic;
} // namespace Ui

class FORMATPANELS_EXPORT VNTIFFCompressionWidget : public VNFormatCompressionWidget
{
    Q_OBJECT
public:
    explicit VNTIFFCompressionWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~VNTIFFCompressionWidget() override;

    VNTIFFCompressionSettings GetSettings() const;
    void SetSettings(const VNTIFFCompressionSettings& settings);

    QByteArray SerializeSettings() const override;
    void RestoreSettings(const QByteArray& settings) override;

private:
    // Always 1: the only colour space offered.
    int GetColorSpace() const;
    // 0 uncompressed, 1 PackBits, 2 LZW.
    int GetCompressionMethod() const;

    Ui::WriterTIFFBasic* m_pBasic;
};
