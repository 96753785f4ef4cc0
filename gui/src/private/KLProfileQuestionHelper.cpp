/*
 * Prepares the forms of the colour profile questions and reads the chosen profile back.
 * FillProfileList stores a profile's manager index as item data and CustomProfileID returns it, so
 * a row number is not a profile index.
 */
#include "KLProfileQuestionHelper.h"

#include "KLDialog.h"
#include "KLProfileDisplayName.h"
#include "VNCMSManager.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QPushButton>

namespace KLProfileQuestionHelper
{
void SetUpFrame(KLDialog* dialog, QPushButton* ok, QPushButton* cancel)
{
    dialog->setWindowTitle(dialog->Content()->windowTitle());
    QObject::connect(ok, &QPushButton::clicked, dialog, &KLDialog::Accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &KLDialog::Reject);
    // The dialog then follows its layout's size hint, so it grows with longer replaced texts and
    // the user can't resize it.
    if (dialog->layout())
        dialog->layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void FillProfileList(QComboBox* list, const VNCMSProfile& embedded)
{
    VNCMSManager* manager = VNCMSManager::GetInstance();
    if (!manager)
        return;
    const QString embeddedInfo = embedded.GetInfo();
    const int working = manager->GetWorkingRGBIndex();
    for (int i = 0; i < manager->GetRGBProfileCount(); ++i)
    {
        if (i == working)
            continue;
        const VNCMSProfile& listed = manager->GetRGBProfile(i);
        if (!embedded.IsEmpty() && listed.GetInfo() == embeddedInfo)
            continue;
        // With three profiles and working index 1, the rows carry 0 and 2, so choosing row 1
        // answers 2.
        list->addItem(QIcon(), KLProfileDisplayName(listed), i);
    }
    if (list->count() > 0)
        list->setCurrentIndex(0);
}

void ReplaceProfileName(QAbstractButton* button, const QString& description)
{
    // The placeholder is gone after the first replacement, so a second call with another
    // description changes nothing.
    button->setText(button->text().replace(QStringLiteral("[profileName]"), description));
}

QString WorkingProfileDescription()
{
    VNCMSManager* manager = VNCMSManager::GetInstance();
    return manager ? KLProfileDisplayName(manager->GetRGBProfile(manager->GetWorkingRGBIndex())) : QString();
}

void ReplaceFileName(QLabel* message, const QString& fileName)
{
    message->setText(message->text().replace(QStringLiteral("[fileName]"), fileName));
}

int CustomProfileID(const QComboBox* list, bool listInUse)
{
    // An empty list has current index -1; without this check its invalid data would convert to 0,
    // a real profile index.
    if (!listInUse || list->currentIndex() < 0)
        return -1;
    return list->currentData().toInt();
}
} // namespace KLProfileQuestionHelper
