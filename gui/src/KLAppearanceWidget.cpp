/*
 * Lets the user choose the theme and the language on a settings page. The constructor shows the
 * stored choices before it connects the signals; later edits stay in the widgets until Accept
 * writes them. The first change of each kind brings up a message that it takes effect after a
 * restart.
 */
#include "KLAppearanceWidget.h"

#include "KLMessageBox.h"
#include "VNApplication.h"
#include "ui_KLAppearanceWidget.h"

#include <QtGui/QIcon>

class KLAppearanceWidgetPrivate
{
public:
    // Tells the user once in the page's life that the change waits for a restart.
    void ShowOnce(bool& shown, const QString& text)
    {
        if (shown)
            return;
        // Set before the box opens, because the modal box runs an event loop in which another
        // change could arrive and open a second one.
        shown = true;
        KLMessageBox::Information(owner, KLAppearanceWidget::tr("Varnex"), text, KLMessageBox::Close,
                                  KLMessageBox::Close);
    }

    KLAppearanceWidget* owner = nullptr;
    Ui::Appearance form;
    bool themeMessageShown = false;
    bool languageMessageShown = false;
};

KLAppearanceWidget::KLAppearanceWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , d(new KLAppearanceWidgetPrivate)
{
    // The message box needs this as its parent, so it is set before any signal can reach ShowOnce.
    d->owner = this;
    d->form.setupUi(this);
    const VNApplication::ThemeType theme = VNApplication::GetApplicationTheme();
    d->form.m_pDarkTheme->setChecked(theme == VNApplication::DarkTheme);
    d->form.m_pLightTheme->setChecked(theme == VNApplication::LightTheme);

    // Rows must match the positions in the languages list, since the current row is later found
    // with indexOf on that list.
    d->form.m_pLanguageList->clear();
    const QStringList languages =
        VNApplication::GetInstance() ? VNApplication::GetInstance()->GetLanguages() : QStringList();
    for (const QString& code : languages)
        d->form.m_pLanguageList->addItem(QIcon(), VNApplication::GetLanguageName(code), code);
    // The stored code comes back without its country part; an unknown one
    // leaves no language current.
    const QString stored = VNApplication::GetUserValue(VNApplication::GetName(VNApplication::LanguageIndexData),
                                                       VNApplication::GetDefaultLanguage())
                               .toString();
    d->form.m_pLanguageList->setCurrentIndex(languages.indexOf(stored));

    // Connected last, so that setting the initial state above doesn't open a message.
    connect(d->form.m_pDarkTheme, &QToolButton::toggled, this, &KLAppearanceWidget::OnDarkToggled);
    connect(d->form.m_pLightTheme, &QToolButton::toggled, this, &KLAppearanceWidget::OnLightToggled);
    connect(d->form.m_pLanguageList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &KLAppearanceWidget::OnLanguageChanged);
}

KLAppearanceWidget::~KLAppearanceWidget()
{
    delete d;
}

void KLAppearanceWidget::Accept()
{
    // With neither button checked the stored theme is left alone.
    if (d->form.m_pDarkTheme->isChecked())
        VNApplication::SetApplicationTheme(VNApplication::DarkTheme);
    else if (d->form.m_pLightTheme->isChecked())
        VNApplication::SetApplicationTheme(VNApplication::LightTheme);
    // With no current language, as after an unknown stored code, the stored value is kept rather
    // than replaced by an empty one.
    if (d->form.m_pLanguageList->currentIndex() != -1)
        VNApplication::SetUserValue(VNApplication::GetName(VNApplication::LanguageIndexData),
                                    d->form.m_pLanguageList->currentData().toString());
}

// Nothing to undo: until Accept the edits exist in the widgets alone.
void KLAppearanceWidget::Reject()
{
}

void KLAppearanceWidget::OnDarkToggled(bool)
{
    // Both theme slots share one flag, so a switch that toggles both buttons shows one message.
    // The checked state doesn't matter here.
    d->ShowOnce(d->themeMessageShown, tr("New theme will be applied after Varnex restarted."));
}

void KLAppearanceWidget::OnLightToggled(bool)
{
    d->ShowOnce(d->themeMessageShown, tr("New theme will be applied after Varnex restarted."));
}

void KLAppearanceWidget::OnLanguageChanged(int)
{
    d->ShowOnce(d->languageMessageShown, tr("New language will be applied after Varnex restarted."));
}
