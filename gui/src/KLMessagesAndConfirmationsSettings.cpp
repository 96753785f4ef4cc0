/*
 * Settings page with three check boxes that mirror the JPG, PNG and TIF compression visibility
 * flags of VNApplication; changes stay in the boxes until Accept writes them.
 */
#include "KLMessagesAndConfirmationsSettings.h"

#include "VNApplication.h"
#include "ui_KLMessagesAndConfirmationsSettings.h"

class KLMessagesAndConfirmationsSettingsPrivate
{
public:
    void ReadStored()
    {
        form.m_pShowJPG->setChecked(VNApplication::IsJPGCompressionVisible());
        form.m_pShowPNG->setChecked(VNApplication::IsPNGCompressionVisible());
        form.m_pShowTIF->setChecked(VNApplication::IsTIFCompressionVisible());
    }

    Ui::MessagesAndConfirmationsSettings form;
};

KLMessagesAndConfirmationsSettings::KLMessagesAndConfirmationsSettings(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , d(new KLMessagesAndConfirmationsSettingsPrivate)
{
    // The check boxes exist only after setupUi, so the stored values must be read after it.
    d->form.setupUi(this);
    d->ReadStored();
}

KLMessagesAndConfirmationsSettings::~KLMessagesAndConfirmationsSettings()
{
    delete d;
}

// Writes all three flags, whether or not they were changed.
void KLMessagesAndConfirmationsSettings::Accept()
{
    VNApplication::SetPNGCompressionVisible(d->form.m_pShowPNG->isChecked());
    VNApplication::SetJPGCompressionVisible(d->form.m_pShowJPG->isChecked());
    VNApplication::SetTIFCompressionVisible(d->form.m_pShowTIF->isChecked());
}

// Drops unsaved changes by loading the stored flags into the boxes again, as the constructor does.
void KLMessagesAndConfirmationsSettings::Reject()
{
    d->ReadStored();
}
