/*
 * Builds the one-row option bar of the selection tools. setupUi creates the widgets under the
 * given bar, sets them side by side in a grid and ends by calling retranslateUi for their texts.
 * retranslateUi uses the member pointers without a check, so setupUi must have run first; after
 * that it can be called again to renew the texts.
 */
#include "SelectionOptionsForm.h"

#include "FormBuilding.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>

namespace
{
// Auto-exclusive buttons act as one group among the children of the same parent: checking one
// unchecks the others. The mode buttons therefore all need the bar itself as their parent.
QToolButton* OptionsModeButton(QWidget* bar, const char* name, const char* icon)
{
    auto* button = new QToolButton(bar);
    button->setObjectName(QString::fromLatin1(name));
    FormBuilding::FixSize(button, 24, 24);
    QIcon face;
    face.addFile(QString::fromLatin1(icon), QSize(), QIcon::Normal, QIcon::Off);
    button->setIcon(face);
    button->setCheckable(true);
    button->setAutoExclusive(true);
    return button;
}
} // namespace

namespace Ui
{
// To be called once for a bar, as Qt does not let a widget take a second layout. The grid columns
// are numbered by hand and the gaps use up columns too, so an item inserted in the middle means
// renumbering those after it.
void SelectionOptions::setupUi(QWidget* bar)
{
    // A name the caller has already given the bar is kept.
    if (bar->objectName().isEmpty())
        bar->setObjectName(QStringLiteral("SelectionOptions"));
    bar->resize(409, 40);
    gridLayout = new QGridLayout(bar);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(0);
    gridLayout->setContentsMargins(0, 0, 6, 0);

    m_pPicture = new QLabel(bar);
    m_pPicture->setObjectName(QStringLiteral("m_pPicture"));
    m_pPicture->setSizePolicy(QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed));
    FormBuilding::FixSize(m_pPicture, 40, 40);
    m_pPicture->setPixmap(QPixmap(QStringLiteral("theme:rect_sel.png")));
    gridLayout->addWidget(m_pPicture, 0, 0);
    frame_4 = FormBuilding::MakeSeparator(bar, QStringLiteral("frame_4"));
    gridLayout->addWidget(frame_4, 0, 1);
    gridLayout->addItem(FormBuilding::MakeGap(), 0, 2);

    m_pReplace = OptionsModeButton(bar, "m_pReplace", "theme:add_sel.png");
    // An auto-exclusive group starts with no button checked, so one is checked here to give the
    // bar a mode from the start.
    m_pReplace->setChecked(true);
    gridLayout->addWidget(m_pReplace, 0, 3);
    gridLayout->addItem(FormBuilding::MakeGap(), 0, 4);
    m_pUnite = OptionsModeButton(bar, "m_pUnite", "theme:unite_sel.png");
    gridLayout->addWidget(m_pUnite, 0, 5);
    gridLayout->addItem(FormBuilding::MakeGap(), 0, 6);
    m_pSubtract = OptionsModeButton(bar, "m_pSubtract", "theme:subtract_sel.png");
    gridLayout->addWidget(m_pSubtract, 0, 7);
    gridLayout->addItem(FormBuilding::MakeGap(), 0, 8);
    m_pIntersect = OptionsModeButton(bar, "m_pIntersect", "theme:intersect_sel.png");
    gridLayout->addWidget(m_pIntersect, 0, 9);
    gridLayout->addItem(FormBuilding::MakeGap(), 0, 10);

    frame_5 = FormBuilding::MakeSeparator(bar, QStringLiteral("frame_5"));
    gridLayout->addWidget(frame_5, 0, 11);
    label = new QLabel(bar);
    label->setObjectName(QStringLiteral("label"));
    gridLayout->addWidget(label, 0, 12);
    m_pFeather = new QSpinBox(bar);
    m_pFeather->setObjectName(QStringLiteral("m_pFeather"));
    m_pFeather->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_pFeather->setRange(0, 1000);
    m_pFeather->setValue(0);
    gridLayout->addWidget(m_pFeather, 0, 13);
    gridLayout->addItem(FormBuilding::MakeGap(), 0, 14);
    frame_6 = FormBuilding::MakeSeparator(bar, QStringLiteral("frame_6"));
    gridLayout->addWidget(frame_6, 0, 15);
    gridLayout->addItem(FormBuilding::MakeGap(), 0, 16);

    m_pRefineSelection = new QToolButton(bar);
    m_pRefineSelection->setObjectName(QStringLiteral("m_pRefineSelection"));
    // Nothing in this form enables the button; the code using the form has to.
    m_pRefineSelection->setEnabled(false);
    m_pRefineSelection->setSizePolicy(QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed));
    m_pRefineSelection->setMinimumSize(QSize(0, 24));
    // 16777215 is Qt's own maximum widget size, that is, no limit: the height is held at 24 while
    // the width follows the translated text.
    m_pRefineSelection->setMaximumSize(QSize(16777215, 24));
    gridLayout->addWidget(m_pRefineSelection, 0, 17);
    gridLayout->addItem(FormBuilding::MakeStretch(), 0, 18);

    retranslateUi(bar);
}

void SelectionOptions::retranslateUi(QWidget* bar)
{
    bar->setWindowTitle(QCoreApplication::translate("SelectionOptions", "Selection toolbar"));
    // Must stay empty: a label shows either a text or a pixmap, and a real text would replace the
    // picture.
    m_pPicture->setText(QString());
    m_pReplace->setToolTip(QCoreApplication::translate("SelectionOptions", "Replace"));
    // With an icon set, a tool button in its default style draws no text, so the dots stay out of
    // sight and the tool tip names the mode.
    m_pReplace->setText(QStringLiteral("..."));
    m_pUnite->setToolTip(QCoreApplication::translate("SelectionOptions", "Unite"));
    m_pUnite->setText(QStringLiteral("..."));
    m_pSubtract->setToolTip(QCoreApplication::translate("SelectionOptions", "Subtract"));
    m_pSubtract->setText(QStringLiteral("..."));
    m_pIntersect->setToolTip(QCoreApplication::translate("SelectionOptions", "Intersect"));
    m_pIntersect->setText(QStringLiteral("..."));
    label->setText(QCoreApplication::translate("SelectionOptions", "Feather:"));
    // The suffix is only displayed: a value of 5 reads "5 px", while value() still returns 5.
    m_pFeather->setSuffix(QCoreApplication::translate("SelectionOptions", " px"));
    m_pRefineSelection->setText(QCoreApplication::translate("SelectionOptions", "Refine selection"));
}
} // namespace Ui
