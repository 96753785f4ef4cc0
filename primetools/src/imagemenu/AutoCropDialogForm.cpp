/*
 * Builds the widgets of the auto crop dialog in two columns, with three groups stacked on the left
 * and the buttons on the right. setupUi creates the widgets and calls retranslateUi last, because
 * the texts go to widgets that must already exist. retranslateUi can run again to refresh the
 * texts, but not before setupUi, since the pointers start as null. The checked buttons and the
 * tolerance set here hold until AutoCropTool loads the stored values.
 */
#include "AutoCropDialogForm.h"

#include "ImageMenuFormBuilding.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

namespace
{
// A group's grid with the margins of the dialog's groups.
QGridLayout* AutoCropFormGrid(QGroupBox* group, int verticalSpacing)
{
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(grid->contentsMargins().left(), 16, grid->contentsMargins().right(), 16);
    // A negative spacing keeps the layout's default; the tolerance group passes -1, having a
    // single row.
    if (verticalSpacing >= 0)
        grid->setVerticalSpacing(verticalSpacing);
    return grid;
}
} // namespace

void AutoCropDialogForm::setupUi(QWidget* form)
{
    // A name that the caller has already given is kept.
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("AutoCropDlg"));
    form->resize(307, 325);
    auto* columns = new QHBoxLayout(form);
    // Holds the form at the layout's size hint, so the size given above lasts just until the
    // layout is activated.
    columns->setSizeConstraint(QLayout::SetFixedSize);
    auto* left = new QVBoxLayout;
    columns->addLayout(left);

    m_pModeGroup = ImageMenuFormWidget<QGroupBox>(form, "m_pModeGroup");
    auto* modes = AutoCropFormGrid(m_pModeGroup, 8);
    m_pTransparent = ImageMenuFormWidget<QRadioButton>(m_pModeGroup, "m_pTransparent");
    m_pLeftTopPixel = ImageMenuFormWidget<QRadioButton>(m_pModeGroup, "m_pLeftTopPixel");
    m_pBottomRightPixel = ImageMenuFormWidget<QRadioButton>(m_pModeGroup, "m_pBottomRightPixel");
    m_pAuto = ImageMenuFormWidget<QRadioButton>(m_pModeGroup, "m_pAuto");
    // Radio buttons with one parent exclude each other, so exactly one mode is chosen from the
    // start.
    m_pAuto->setChecked(true);
    int row = 0;
    for (QRadioButton* mode : {m_pTransparent, m_pLeftTopPixel, m_pBottomRightPixel, m_pAuto})
        ImageMenuFormRow(modes, row++, {mode});
    left->addWidget(m_pModeGroup);

    m_pAreaGroup = ImageMenuFormWidget<QGroupBox>(form, "m_pAreaGroup");
    auto* areas = AutoCropFormGrid(m_pAreaGroup, 8);
    m_pLeft = ImageMenuFormWidget<QCheckBox>(m_pAreaGroup, "m_pLeft");
    m_pTop = ImageMenuFormWidget<QCheckBox>(m_pAreaGroup, "m_pTop");
    m_pRight = ImageMenuFormWidget<QCheckBox>(m_pAreaGroup, "m_pRight");
    m_pBottom = ImageMenuFormWidget<QCheckBox>(m_pAreaGroup, "m_pBottom");
    for (QCheckBox* side : {m_pLeft, m_pTop, m_pRight, m_pBottom})
        side->setChecked(true);
    ImageMenuFormRow(areas, 0, {m_pLeft, m_pTop});
    ImageMenuFormRow(areas, 1, {m_pRight, m_pBottom});
    left->addWidget(m_pAreaGroup);

    m_pToleranceGroup = ImageMenuFormWidget<QGroupBox>(form, "m_pToleranceGroup");
    auto* tolerance = AutoCropFormGrid(m_pToleranceGroup, -1);
    m_pToleranceLabel = ImageMenuFormWidget<QLabel>(m_pToleranceGroup, "m_pToleranceLabel");
    m_pTolerance = ImageMenuFormWidget<QSpinBox>(m_pToleranceGroup, "m_pTolerance");
    // The lower bound matters to AutoCropTool, which converts the value to unsigned.
    m_pTolerance->setRange(0, 255);
    m_pTolerance->setValue(15);
    ImageMenuFormRow(tolerance, 0, {m_pToleranceLabel, m_pTolerance});
    left->addWidget(m_pToleranceGroup);

    buttonBox = ImageMenuFormButtonColumn(form, columns, 6);

    // Left, right, top, bottom: tabbing goes down the first column of the grid and then down the
    // second.
    ImageMenuFormTabOrder({m_pTransparent, m_pLeftTopPixel, m_pBottomRightPixel, m_pAuto, m_pLeft, m_pRight, m_pTop,
                           m_pBottom, m_pTolerance});

    retranslateUi(form);
}

void AutoCropDialogForm::retranslateUi(QWidget* form)
{
    // The context is spelled out because this class is no QObject and has no tr() of its own.
    auto text = [](const char* source) { return QCoreApplication::translate("AutoCropDlg", source); };
    form->setWindowTitle(text("Auto-crop image"));
    m_pModeGroup->setTitle(text("Crop mode"));
    m_pTransparent->setText(text("Transparent"));
    m_pLeftTopPixel->setText(text("Left top pixel"));
    m_pBottomRightPixel->setText(text("Bottom right pixel"));
    m_pAuto->setText(text("Auto"));
    m_pAreaGroup->setTitle(text("Crop areas"));
    m_pLeft->setText(text("Left"));
    m_pTop->setText(text("Top"));
    m_pRight->setText(text("Right"));
    m_pBottom->setText(text("Bottom"));
    m_pToleranceLabel->setText(text("Tolerance:"));
}
