#pragma once
// The JPEG options as controls: quality and progressive in the general area,
// Huffman optimisation and the DCT method in the advanced area.

#include "VNFormatCompressionWidget.h"
#include "VNJPEGCompressionSettings.h"

namespace Ui
{
class WriterJPEGBasic;
class WriterJPEGAdvanced;
} // namespace Ui

class FORMATPANELS_EXPORT VNJPEGCompressionWidget : public VNFormatCompressionWidget
{
    Q_OBJECT
public:
    explicit VNJPEGCompressionWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~VNJPEGCompressionWidget() override;

    VNJPEGCompressionSettings GetSettings() const;
    void SetSettings(const VNJPEGCompressionSettings& settings);

    QByteArray SerializeSettings() const override;
    void RestoreSettings(const QByteArray& settings) override;

private:
    // 0, 1 or 2 for the checked DCT button, 3 when none is checked.
    int GetDCTMethod() const;

    Ui::WriterJPEGBasic* m_pBasic;
    Ui::WriterJPEGAdvanced* m_pAdvanced;
};
