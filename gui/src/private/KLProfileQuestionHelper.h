#pragma once
// What the four colour profile questions share: the frame of their form, the
// profile list, the placeholders and the answers that read the list.

#include "VNCMSProfile.h"

#include <QtCore/QString>

class KLDialog;
class QAbstractButton;
class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

namespace KLProfileQuestionHelper
{
// Connects "Open" and "Don't open", takes the form's title and fixes the size.
void SetUpFrame(KLDialog* dialog, QPushButton* ok, QPushButton* cancel);
// The manager's RGB profiles except the working one (and, when embedded is
// not empty, those described like it), each with its index as user data.
void FillProfileList(QComboBox* list, const VNCMSProfile& embedded);
// "[profileName]" in the button's text becomes the description.
void ReplaceProfileName(QAbstractButton* button, const QString& description);
QString WorkingProfileDescription();
void ReplaceFileName(QLabel* message, const QString& fileName);
// The current item's index, -1 when the list is not in use or empty.
int CustomProfileID(const QComboBox* list, bool listInUse);
} // namespace KLProfileQuestionHelper

// The private part of a question: its form and, for two of them, the
// embedded profile.
template <class Form>
class KLProfileQuestionPrivate
{
public:
    Form form;
    VNCMSProfile embedded;
};
