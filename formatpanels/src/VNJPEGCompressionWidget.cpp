/*
 * Shows the JPEG options on a basic and an advanced form and converts between the controls and a
 * settings record. The controls are the only store, so GetSettings reads them afresh on each call.
 * Bytes are restored by way of a record, whose defaults reach the controls when the data is empty
 * or has another header.
 */
#include "VNJPEGCompressionWidget.h"

#include "VNRadioChoice.h"
#include "ui_WriterJPEGAdvanced.h"
#include "ui_WriterJPEGBasic.h"

VNJPEGCompressionWidget::VNJPEGCompressionWidget(QWidget* parent, Qt::WindowFlags flags)
    : VNFormatCompressionWidget(parent, flags)
    , m_pBasic(new Ui::WriterJPEGBasic)
    , m_pAdvanced(new Ui::WriterJPEGAdvanced)
{
    m_pBasic->setupUi(GetGeneralContent());
    m_pAdvanced->setupUi(GetAdvancedContent());
    // The dialog shows the footer; a settings page has none.
    GetFooterContent()->hide();
}

VNJPEGCompressionWidget::~VNJPEGCompressionWidget()
{
    // Only the form objects are deleted here; the controls they point to belong to their parent
    // widgets and go with them.
    delete m_pAdvanced;
    delete m_pBasic;
}

VNJPEGCompressionSettings VNJPEGCompressionWidget::GetSettings() const
{
    VNJPEGCompressionSettings settings;
    settings.m_quality = m_pBasic->m_pQualitySlider->value();
    settings.m_reserved = 0;
    settings.m_progressive = m_pBasic->m_pProgressiveJPEGCheckBox->isChecked();
    settings.m_optimizeHuffman = m_pAdvanced->m_pOptimizeHuffmanCheckBox->isChecked();
    settings.m_dctMethod = GetDCTMethod();
    return settings;
}

void VNJPEGCompressionWidget::SetSettings(const VNJPEGCompressionSettings& settings)
{
    // The spin box follows the slider.
    m_pBasic->m_pQualitySlider->setValue(settings.m_quality);
    m_pBasic->m_pProgressiveJPEGCheckBox->setChecked(settings.m_progressive);
    m_pAdvanced->m_pOptimizeHuffmanCheckBox->setChecked(settings.m_optimizeHuffman);
    // The position in this list is the method number that GetDCTMethod returns, so the order must
    // stay. Looking up 3, or any number outside 0 to 2, gives null.
    const QList<QAbstractButton*> methods{m_pAdvanced->m_pIntDCTRadioButton, m_pAdvanced->m_pFastDCTRadioButton,
                                          m_pAdvanced->m_pFloatDCTRadioButton};
    // The fastest method, and any unlisted one, has no button of its own.
    VNRadioChoice::Check(methods, methods.value(settings.m_dctMethod, nullptr));
}

QByteArray VNJPEGCompressionWidget::SerializeSettings() const
{
    return GetSettings().Serialize();
}

void VNJPEGCompressionWidget::RestoreSettings(const QByteArray& settings)
{
    VNJPEGCompressionSettings record;
    record.Restore(settings);
    SetSettings(record);
}

// With no button checked the result is 3, the method without a button.
int VNJPEGCompressionWidget::GetDCTMethod() const
{
    if (m_pAdvanced->m_pIntDCTRadioButton->isChecked())
        return 0;
    if (m_pAdvanced->m_pFastDCTRadioButton->isChecked())
        return 1;
    if (m_pAdvanced->m_pFloatDCTRadioButton->isChecked())
        return 2;
    return 3;
}
