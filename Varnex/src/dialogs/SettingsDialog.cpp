/*
 * Assembles the preferences from seven pages, each a titled frame around one settings widget. The
 * constructor sets up the form, connects the buttons and the list, then calls AddPage for each
 * index and selects the first row. List and stack are tied by position alone, so each page must be
 * added to both in the same order. Pages that keep settings listen to the button box directly,
 * without passing through the dialog.
 */
#include "SettingsDialog.h"

#include "KLAppearanceWidget.h"
#include "KLBatchExceptionPolicies.h"
#include "KLColorManagementSettings.h"
#include "KLExportAndShareSettingsWidget.h"
#include "KLMessagesAndConfirmationsSettings.h"
#include "KLMiscellaneousSettings.h"
#include "KLStyleWidget.h"
#include "ui_SettingsDialog.h"

#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>

namespace
{
// Must agree with the switch in AddPage: 0 to 5 have their own cases and 6 takes the default, so a
// higher count alone would add a second "Miscellaneous" page.
const int SettingsPageCount = 7;

// A page that stores its settings on OK and restores them on Cancel.
template <class Page>
QWidget* SettingsTakingPart(QGroupBox* frame, QDialogButtonBox* buttons)
{
    // Page needs a constructor taking its parent, and Accept and Reject to connect to. Qt calls
    // slots in connection order, so the dialog's own Accept or Reject, connected earlier in the
    // constructor, runs before those of the pages.
    auto* page = new Page(frame);
    QObject::connect(buttons, &QDialogButtonBox::accepted, page, &Page::Accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, page, &Page::Reject);
    return page;
}

QWidget* SettingsExpanding(QWidget* page)
{
    page->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return page;
}
} // namespace

SettingsDialog::SettingsDialog(QWidget* parent)
    : KLDialog(parent)
    , m_pForm(new Ui::SettingsDialog)
{
    m_pForm->setupUi(Content());
    setWindowTitle(Content()->windowTitle());
    connect(m_pForm->buttonBox, &QDialogButtonBox::accepted, this, &KLDialog::Accept);
    connect(m_pForm->buttonBox, &QDialogButtonBox::rejected, this, &KLDialog::Reject);
    connect(m_pForm->m_pListWidget, &QListWidget::currentRowChanged, m_pForm->m_pStackedWidget,
            &QStackedWidget::setCurrentIndex);
    for (int index = 0; index < SettingsPageCount; ++index)
        AddPage(index);
    // The list is already connected to the stack, so selecting row 0 also brings up page 0.
    m_pForm->m_pListWidget->setCurrentRow(0);
    // The dialog keeps the size its layout asks for, and the user cannot resize it.
    if (QLayout* own = layout())
        own->setSizeConstraint(QLayout::SetFixedSize);
}

SettingsDialog::~SettingsDialog()
{
    delete m_pForm;
}

void SettingsDialog::AddPage(int index)
{
    // Created without a parent; the stacked widget takes ownership when the page is added at the
    // end.
    auto* page = new QWidget;
    auto* pageLayout = new QGridLayout(page);
    auto* title = new QLabel(page);
    title->setObjectName(QStringLiteral("SETTINGSPAGETITLE"));
    auto* frame = new QGroupBox(page);
    auto* frameLayout = new QGridLayout(frame);
    pageLayout->addWidget(title, 0, 0);
    pageLayout->addWidget(frame, 1, 0);

    QDialogButtonBox* buttons = m_pForm->buttonBox;
    QString name;
    QWidget* content = nullptr;
    switch (index)
    {
    case 0:
        name = tr("Appearance");
        content = SettingsTakingPart<KLAppearanceWidget>(frame, buttons);
        break;
    case 1:
        name = tr("Messages and confirmations");
        content = SettingsTakingPart<KLMessagesAndConfirmationsSettings>(frame, buttons);
        break;
    case 2:
        name = tr("Color management settings");
        content = SettingsExpanding(SettingsTakingPart<KLColorManagementSettings>(frame, buttons));
        break;
    case 3:
        name = tr("Style preset management");
        // Created directly rather than through SettingsTakingPart, so neither OK nor Cancel is
        // connected to this page.
        content = new KLStyleWidget(frame);
        break;
    case 4:
        name = tr("Batch processing policies");
        content = SettingsTakingPart<KLBatchExceptionPolicies>(frame, buttons);
        break;
    case 5:
        name = tr("Export and share");
        content = SettingsExpanding(SettingsTakingPart<KLExportAndShareSettingsWidget>(frame, buttons));
        break;
    default:
        name = tr("Miscellaneous");
        content = SettingsExpanding(SettingsTakingPart<KLMiscellaneousSettings>(frame, buttons));
        break;
    }
    frameLayout->addWidget(content, 0, 0);
    m_pForm->m_pListWidget->addItem(name);
    title->setText(name);
    m_pForm->m_pStackedWidget->addWidget(page);
}
