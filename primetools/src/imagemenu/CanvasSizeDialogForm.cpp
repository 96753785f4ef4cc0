/*
 * Builds the widgets of the canvas size dialog: two groups on the left, the current size above the
 * new one, and the buttons on the right. setupUi creates the widgets and ends with retranslateUi,
 * which needs them all to exist. Several parts are left for CanvasSizeTool to complete: the
 * numbers, the entries of the unit lists, the ranges of the size fields and the anchor widget
 * itself.
 */
#include "CanvasSizeDialogForm.h"

#include "ImageMenuFormBuilding.h"
#include "KLCommonComboBox.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

namespace
{
// A number of the current-size rows, right-aligned.
QLabel* CanvasSizeFormNumber(QWidget* parent, const char* name)
{
    auto* number = ImageMenuFormWidget<QLabel>(parent, name);
    // Keeps short numbers from narrowing the column, while the right alignment lines up the digits
    // of the two rows.
    number->setMinimumWidth(60);
    number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return number;
}
} // namespace

void CanvasSizeDialogForm::setupUi(QWidget* form)
{
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("CanvasSizeDialog"));
    auto* columns = new QHBoxLayout(form);
    auto* left = new QVBoxLayout;
    // The stretch lets this column take up extra width when the dialog is widened.
    columns->addLayout(left, 1);

    m_pCurrentSizeGroup = ImageMenuFormWidget<QGroupBox>(form, "m_pCurrentSizeGroup");
    auto* current = new QGridLayout(m_pCurrentSizeGroup);
    label = ImageMenuFormWidget<QLabel>(m_pCurrentSizeGroup, "label");
    m_pCurrUnitsWidth = CanvasSizeFormNumber(m_pCurrentSizeGroup, "m_pCurrUnitsWidth");
    m_pUnitsWidth = ImageMenuFormWidget<QLabel>(m_pCurrentSizeGroup, "m_pUnitsWidth");
    m_pCurrPixWidth = CanvasSizeFormNumber(m_pCurrentSizeGroup, "m_pCurrPixWidth");
    label_9 = ImageMenuFormWidget<QLabel>(m_pCurrentSizeGroup, "label_9");
    label_2 = ImageMenuFormWidget<QLabel>(m_pCurrentSizeGroup, "label_2");
    m_pCurrUnitsHeight = CanvasSizeFormNumber(m_pCurrentSizeGroup, "m_pCurrUnitsHeight");
    m_pUnitsHeight = ImageMenuFormWidget<QLabel>(m_pCurrentSizeGroup, "m_pUnitsHeight");
    m_pCurrPixHeight = CanvasSizeFormNumber(m_pCurrentSizeGroup, "m_pCurrPixHeight");
    label_10 = ImageMenuFormWidget<QLabel>(m_pCurrentSizeGroup, "label_10");
    // A row gives the same length twice: in the chosen unit followed by the unit's name, then in
    // pixels.
    ImageMenuFormRow(current, 0, {label, m_pCurrUnitsWidth, m_pUnitsWidth, m_pCurrPixWidth, label_9});
    ImageMenuFormRow(current, 1, {label_2, m_pCurrUnitsHeight, m_pUnitsHeight, m_pCurrPixHeight, label_10});
    left->addWidget(m_pCurrentSizeGroup);

    m_pNewSizeGroup = ImageMenuFormWidget<QGroupBox>(form, "m_pNewSizeGroup");
    auto* sizes = new QGridLayout(m_pNewSizeGroup);
    label_4 = ImageMenuFormWidget<QLabel>(m_pNewSizeGroup, "label_4");
    m_pNewWidth = ImageMenuFormWidget<QDoubleSpinBox>(m_pNewSizeGroup, "m_pNewWidth");
    m_pWidthUnits = ImageMenuFormWidget<KLCommonComboBox>(m_pNewSizeGroup, "m_pWidthUnits");
    label_3 = ImageMenuFormWidget<QLabel>(m_pNewSizeGroup, "label_3");
    m_pNewHeight = ImageMenuFormWidget<QDoubleSpinBox>(m_pNewSizeGroup, "m_pNewHeight");
    m_pHeightUnits = ImageMenuFormWidget<KLCommonComboBox>(m_pNewSizeGroup, "m_pHeightUnits");
    label_5 = ImageMenuFormWidget<QLabel>(m_pNewSizeGroup, "label_5");
    m_pDPI = ImageMenuFormWidget<QSpinBox>(m_pNewSizeGroup, "m_pDPI");
    m_pConstrainProportions = ImageMenuFormWidget<QCheckBox>(m_pNewSizeGroup, "m_pConstrainProportions");
    label_6 = ImageMenuFormWidget<QLabel>(m_pNewSizeGroup, "label_6");
    m_pAnchorFrame = ImageMenuFormWidget<QFrame>(m_pNewSizeGroup, "m_pAnchorFrame");
    for (QDoubleSpinBox* field : {m_pNewWidth, m_pNewHeight})
    {
        // The range is not set here, because it depends on the unit and the resolution;
        // CanvasSizeTool renews it as they change.
        field->setDecimals(2);
        field->setMinimumWidth(100);
    }
    // Read-only stops typing, but code can still set the value. The minimum of 1 matters because
    // CanvasSizeTool divides by this value; a 0 set when there is no document becomes 1.
    m_pDPI->setRange(1, 9999);
    m_pDPI->setReadOnly(true);
    // Checked before CanvasSizeTool connects to the toggled signal, so its reset of both sizes
    // does not run at start-up.
    m_pConstrainProportions->setChecked(true);
    m_pAnchorFrame->setFixedSize(100, 100);
    m_pAnchorFrame->setFrameShape(QFrame::NoFrame);
    // Empty for now: CanvasSizeTool adds its anchor widget to this layout, and without margins and
    // spacing it can fill the whole frame.
    m_pAnchorLayout = new QGridLayout(m_pAnchorFrame);
    m_pAnchorLayout->setObjectName(QStringLiteral("m_pAnchorLayout"));
    m_pAnchorLayout->setContentsMargins(0, 0, 0, 0);
    m_pAnchorLayout->setSpacing(0);
    ImageMenuFormRow(sizes, 0, {label_4, m_pNewWidth, m_pWidthUnits});
    ImageMenuFormRow(sizes, 1, {label_3, m_pNewHeight, m_pHeightUnits});
    ImageMenuFormRow(sizes, 2, {label_5, m_pDPI});
    // Spans the three columns of label, field and unit list.
    sizes->addWidget(m_pConstrainProportions, 3, 0, 1, 3);
    sizes->addWidget(label_6, 4, 0);
    sizes->addWidget(m_pAnchorFrame, 4, 1, 1, 2);
    left->addWidget(m_pNewSizeGroup);

    buttonBox = ImageMenuFormButtonColumn(form, columns, 0);

    // Both unit lists come after the number fields, so one can tab from the width straight to the
    // height.
    ImageMenuFormTabOrder(
        {m_pNewWidth, m_pNewHeight, m_pDPI, m_pConstrainProportions, m_pWidthUnits, m_pHeightUnits, buttonBox});

    retranslateUi(form);
}

void CanvasSizeDialogForm::retranslateUi(QWidget* form)
{
    auto text = [](const char* source) { return QCoreApplication::translate("CanvasSizeDialog", source); };
    form->setWindowTitle(text("Canvas Size"));
    // CanvasSizeTool replaces both group titles with ones that include the memory size, so a later
    // call of this method brings the plain titles back.
    m_pCurrentSizeGroup->setTitle(text("Current size:"));
    label->setText(text("Width:"));
    label_2->setText(text("Height:"));
    // These two stay at px for any unit. m_pUnitsWidth and m_pUnitsHeight get no text here, as
    // they follow the unit lists.
    label_9->setText(text("px"));
    label_10->setText(text("px"));
    m_pNewSizeGroup->setTitle(text("New size:"));
    label_4->setText(text("Width:"));
    label_3->setText(text("Height:"));
    label_5->setText(text("DPI:"));
    m_pConstrainProportions->setText(text("Constrain proportions"));
    label_6->setText(text("Anchor:"));
    m_pAnchorFrame->setToolTip(text("Click to change the anchor settings"));
}
