/*
 * Shows the TIFF options as a form and converts between its buttons and a settings record. Byte
 * arrays take the same route: restoring decodes them into a record and then sets the buttons,
 * serializing reads the buttons into a record first. Whatever colour space is set, reading the
 * form gives RGB 8 bit.
 */
#include "VNTIFFCompressionWidget.h"

#include "VNRadioChoice.h"
#include "ui_WriterTIFFBasic.h"

VNTIFFCompressionWidget::VNTIFFCompressionWidget(QWidget* parent, Qt::WindowFlags flags)
    : VNFormatCompressionWidget(parent, flags)
    , m_pBasic(new Ui::WriterTIFFBasic)
{
    // The form must be set up first, since this call creates the buttons hidden below.
    m_pBasic->setupUi(GetGeneralContent());
    // RGB 8 bit is the only colour choice, and there is no advanced view.
    m_pBasic->m_pGrayScale->hide();
    m_pBasic->m_pCMYK->hide();
    ShowStateButton(false);
}

VNTIFFCompressionWidget::~VNTIFFCompressionWidget()
{
    delete m_pBasic;
}

VNTIFFCompressionSettings VNTIFFCompressionWidget::GetSettings() const
{
    VNTIFFCompressionSettings settings;
    settings.m_compression = GetCompressionMethod();
    settings.m_colorSpace = GetColorSpace();
    settings.m_embedICCProfile = m_pBasic->m_pICCProfile->isChecked();
    return settings;
}

void VNTIFFCompressionWidget::SetSettings(const VNTIFFCompressionSettings& settings)
{
    // A button's position in each list is its stored value, so the hidden colour buttons must stay
    // in to keep RGB 8 bit at 1. A value outside the list gives null, which unchecks the whole
    // group.
    const QList<QAbstractButton*> spaces{m_pBasic->m_pGrayScale, m_pBasic->m_pRGB8Bit, m_pBasic->m_pCMYK};
    VNRadioChoice::Check(spaces, spaces.value(settings.m_colorSpace, nullptr));
    const QList<QAbstractButton*> methods{m_pBasic->m_pUncompressed, m_pBasic->m_pPackBits, m_pBasic->m_pLZW};
    VNRadioChoice::Check(methods, methods.value(settings.m_compression, nullptr));
    m_pBasic->m_pICCProfile->setChecked(settings.m_embedICCProfile);
}

QByteArray VNTIFFCompressionWidget::SerializeSettings() const
{
    return GetSettings().Serialize();
}

void VNTIFFCompressionWidget::RestoreSettings(const QByteArray& settings)
{
    VNTIFFCompressionSettings record;
    record.Restore(settings);
    SetSettings(record);
}

int VNTIFFCompressionWidget::GetColorSpace() const
{
    return 1;
}

int VNTIFFCompressionWidget::GetCompressionMethod() const
{
    if (m_pBasic->m_pUncompressed->isChecked())
        return 0;
    // LZW is the remaining case, so its button is not asked.
    return m_pBasic->m_pPackBits->isChecked() ? 1 : 2;
}
