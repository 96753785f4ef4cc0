/*
 * Shows the PNG options on a basic and an advanced form and converts between the controls and a
 * settings record. Serialized bytes pass through such a record in both directions. What the
 * controls cannot express is not kept: an interlaced record comes back from GetSettings as not
 * interlaced.
 */
#include "VNPNGCompressionWidget.h"

#include "VNRadioChoice.h"
#include "ui_WriterPNGAdvanced.h"
#include "ui_WriterPNGBasic.h"

VNPNGCompressionWidget::VNPNGCompressionWidget(QWidget* parent, Qt::WindowFlags flags)
    : VNFormatCompressionWidget(parent, flags)
    , m_pBasic(new Ui::WriterPNGBasic)
    , m_pAdvanced(new Ui::WriterPNGAdvanced)
{
    m_pBasic->setupUi(GetGeneralContent());
    m_pAdvanced->setupUi(GetAdvancedContent());
    // Only the two RGB choices are offered.
    m_pAdvanced->m_pGrayscale->hide();
    // The dialog shows the footer; a settings page has none.
    GetFooterContent()->hide();
}

VNPNGCompressionWidget::~VNPNGCompressionWidget()
{
    // The controls are owned by their parent widgets; only the two form objects need deleting.
    delete m_pAdvanced;
    delete m_pBasic;
}

VNPNGCompressionSettings VNPNGCompressionWidget::GetSettings() const
{
    VNPNGCompressionSettings settings;
    settings.m_compressionLevel = m_pBasic->m_pCompressionSpinBox->value();
    // There is no interlace control.
    settings.m_interlace = 0;
    settings.m_colorSpace = GetColorSpace();
    settings.m_embedICCProfile = m_pAdvanced->m_pICCProfile->isChecked();
    return settings;
}

void VNPNGCompressionWidget::SetSettings(const VNPNGCompressionSettings& settings)
{
    // The slider follows the spin box.
    m_pBasic->m_pCompressionSpinBox->setValue(settings.m_compressionLevel);
    const int space = settings.m_colorSpace;
    // The button is chosen by value, not by position, as the numbers are 0, 2 and 3. Any other
    // number passes null.
    VNRadioChoice::Check({m_pAdvanced->m_pGrayscale, m_pAdvanced->m_pRGB8bit, m_pAdvanced->m_pRGBA8bit},
                         space == 0   ? m_pAdvanced->m_pGrayscale
                         : space == 2 ? m_pAdvanced->m_pRGB8bit
                         : space == 3 ? m_pAdvanced->m_pRGBA8bit
                                      : nullptr);
    m_pAdvanced->m_pICCProfile->setChecked(settings.m_embedICCProfile);
}

QByteArray VNPNGCompressionWidget::SerializeSettings() const
{
    return GetSettings().Serialize();
}

// Data that is empty or not recognised still sets the controls, with the record's fallback level
// of 1.
void VNPNGCompressionWidget::RestoreSettings(const QByteArray& settings)
{
    VNPNGCompressionSettings record;
    record.Restore(settings);
    SetSettings(record);
}

// Only the RGB button is asked. Everything else counts as 3, including the hidden grey button, so
// a record with colour space 0 comes back as 3.
int VNPNGCompressionWidget::GetColorSpace() const
{
    return m_pAdvanced->m_pRGB8bit->isChecked() ? 2 : 3;
}
