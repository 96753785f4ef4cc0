/*
 * Builds the widgets of the image size dialog, lays them out and gives them their texts, without
 * any behaviour of its own. setupUi creates everything as children of the given widget, ending
 * with retranslateUi and the default resampling method. Lists get blank items first, because
 * retranslateUi sets texts by item index and can therefore run again without adding entries.
 * ImageSizeTool calls setupUi once and then works directly on the public widget pointers.
 */
#include "ImageSizeDialogForm.h"

#include "ImageMenuFormBuilding.h"
#include "KLCommonComboBox.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

namespace
{
// A picture label beside the rows that the constraint links.
QLabel* ImageSizeFormLink(QWidget* parent, const char* name)
{
    auto* link = ImageMenuFormWidget<QLabel>(parent, name);
    // ImageSizeTool clears the picture while the constraint is off; the minimum size still
    // reserves 16 by 40 pixels for the label then.
    link->setMinimumSize(16, 40);
    link->setAlignment(Qt::AlignCenter);
    return link;
}
} // namespace

// The form must not have a layout yet, as this one installs its own. The widgets belong to their
// Qt parents, so the pointers kept here must not be deleted or used after the form is gone.
void ImageSizeDialogForm::setupUi(QWidget* form)
{
    // A name the caller has already given is kept.
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("ImageSizeDialog"));
    auto* columns = new QHBoxLayout(form);
    columns->setSizeConstraint(QLayout::SetFixedSize);
    auto* left = new QVBoxLayout;
    columns->addLayout(left);

    m_pDimensionGroup = ImageMenuFormWidget<QGroupBox>(form, "m_pDimensionGroup");
    auto* pixels = new QGridLayout(m_pDimensionGroup);
    m_pPixelWidthLbl = ImageMenuFormWidget<QLabel>(m_pDimensionGroup, "m_pPixelWidthLbl");
    m_pPixelWidth = ImageMenuFormWidget<QLabel>(m_pDimensionGroup, "m_pPixelWidth");
    m_pPixelWidthUnitLbl = ImageMenuFormWidget<QLabel>(m_pDimensionGroup, "m_pPixelWidthUnitLbl");
    m_pPixelHeightLbl = ImageMenuFormWidget<QLabel>(m_pDimensionGroup, "m_pPixelHeightLbl");
    m_pPixelHeight = ImageMenuFormWidget<QLabel>(m_pDimensionGroup, "m_pPixelHeight");
    m_pPixelHeightUnitLbl = ImageMenuFormWidget<QLabel>(m_pDimensionGroup, "m_pPixelHeightUnitLbl");
    m_pConstrainDimensions = ImageSizeFormLink(m_pDimensionGroup, "m_pConstrainDimensions");
    m_pPixelWidth->setMinimumWidth(80);
    m_pPixelWidth->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pPixelHeight->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ImageMenuFormRow(pixels, 0, {m_pPixelWidthLbl, m_pPixelWidth, m_pPixelWidthUnitLbl});
    ImageMenuFormRow(pixels, 1, {m_pPixelHeightLbl, m_pPixelHeight, m_pPixelHeightUnitLbl});
    // Starts in row 0, column 3 and spans two rows, so the link picture stands beside both width
    // and height.
    pixels->addWidget(m_pConstrainDimensions, 0, 3, 2, 1);
    left->addWidget(m_pDimensionGroup);

    m_pDocumentSizeGroup = ImageMenuFormWidget<QGroupBox>(form, "m_pDocumentSizeGroup");
    auto* sizes = new QGridLayout(m_pDocumentSizeGroup);
    label_13 = ImageMenuFormWidget<QLabel>(m_pDocumentSizeGroup, "label_13");
    m_pNewWidth = ImageMenuFormWidget<QDoubleSpinBox>(m_pDocumentSizeGroup, "m_pNewWidth");
    m_pWidthUnits = ImageMenuFormWidget<KLCommonComboBox>(m_pDocumentSizeGroup, "m_pWidthUnits");
    label_12 = ImageMenuFormWidget<QLabel>(m_pDocumentSizeGroup, "label_12");
    m_pNewHeight = ImageMenuFormWidget<QDoubleSpinBox>(m_pDocumentSizeGroup, "m_pNewHeight");
    m_pHeightUnits = ImageMenuFormWidget<KLCommonComboBox>(m_pDocumentSizeGroup, "m_pHeightUnits");
    label_14 = ImageMenuFormWidget<QLabel>(m_pDocumentSizeGroup, "label_14");
    m_pResolution = ImageMenuFormWidget<QDoubleSpinBox>(m_pDocumentSizeGroup, "m_pResolution");
    comboBox_2 = ImageMenuFormWidget<QComboBox>(m_pDocumentSizeGroup, "comboBox_2");
    m_pConstrainProportions = ImageSizeFormLink(m_pDocumentSizeGroup, "m_pConstrainProportions");
    // The decimals come before the range and any value, because the spin box rounds what it is
    // given to its decimals. A resolution set later is also clamped to the range, so 5000 would
    // show as 3200.
    m_pResolution->setDecimals(3);
    m_pResolution->setRange(1.0, 3200.0);
    // A blank entry that retranslateUi fills in as item 0; with a single unit there is nothing to
    // choose, so the list is disabled.
    comboBox_2->addItem(QString());
    comboBox_2->setEnabled(false);
    for (QDoubleSpinBox* spin : {m_pNewWidth, m_pNewHeight, m_pResolution})
        spin->setMinimumWidth(100);
    ImageMenuFormRow(sizes, 0, {label_13, m_pNewWidth, m_pWidthUnits});
    ImageMenuFormRow(sizes, 1, {label_12, m_pNewHeight, m_pHeightUnits});
    ImageMenuFormRow(sizes, 2, {label_14, m_pResolution, comboBox_2});
    // Spans three rows here, so the resolution is marked as linked along with width and height.
    sizes->addWidget(m_pConstrainProportions, 0, 3, 3, 1);
    left->addWidget(m_pDocumentSizeGroup);

    m_pConstrain = ImageMenuFormWidget<QCheckBox>(form, "m_pConstrain");
    m_pConstrain->setChecked(true);
    left->addWidget(m_pConstrain);
    auto* resampling = new QHBoxLayout;
    m_pResample = ImageMenuFormWidget<QCheckBox>(form, "m_pResample");
    m_pResample->setChecked(true);
    // Checked but disabled: the user can't switch resampling off, and ImageSizeTool still reads
    // the box when it builds the command.
    m_pResample->setEnabled(false);
    label_15 = ImageMenuFormWidget<QLabel>(form, "label_15");
    m_pResampleMethod = ImageMenuFormWidget<KLCommonComboBox>(form, "m_pResampleMethod");
    // Three blank entries for the methods named in retranslateUi. ImageSizeTool casts the chosen
    // index to ImageSizeCommandData::ResampleType, so the number and order of entries must match
    // that type.
    for (int i = 0; i < 3; ++i)
        m_pResampleMethod->addItem(QString());
    resampling->addWidget(m_pResample);
    resampling->addWidget(label_15);
    resampling->addWidget(m_pResampleMethod, 1);
    left->addLayout(resampling);

    // Created before the button column, which takes it as a widget to place below OK and Cancel.
    m_pReset = ImageMenuFormWidget<QPushButton>(form, "m_pReset");
    buttonBox = ImageMenuFormButtonColumn(form, columns, 0, {m_pReset});

    // Tab visits the three number fields first and the unit lists after them, unlike the order on
    // the screen.
    ImageMenuFormTabOrder({m_pNewWidth, m_pNewHeight, m_pResolution, m_pWidthUnits, m_pHeightUnits, comboBox_2,
                           m_pConstrain, m_pResample, m_pResampleMethod, buttonBox, m_pReset});

    retranslateUi(form);
    // Index 2 is "Bicubic". Adding the first entry to the empty list had made index 0 current, so
    // the default has to be chosen afterwards.
    m_pResampleMethod->setCurrentIndex(2);
}

void ImageSizeDialogForm::retranslateUi(QWidget* form)
{
    auto text = [](const char* source) { return QCoreApplication::translate("ImageSizeDialog", source); };
    form->setWindowTitle(text("Image Size"));
    m_pDimensionGroup->setTitle(text("Pixel dimensions:"));
    m_pPixelWidthLbl->setText(text("Width:"));
    m_pPixelWidthUnitLbl->setText(text("pixels"));
    m_pPixelHeightLbl->setText(text("Height:"));
    m_pPixelHeightUnitLbl->setText(text("pixels"));
    m_pDocumentSizeGroup->setTitle(text("Document size:"));
    label_13->setText(text("Width:"));
    label_12->setText(text("Height:"));
    label_14->setText(text("Resolution:"));
    comboBox_2->setItemText(0, text("pixels/inch"));
    m_pConstrain->setText(text("Constrain proportions"));
    // The check box itself has no text; this label beside it serves as its caption.
    label_15->setText(text("Resample image:"));
    m_pResampleMethod->setItemText(0, text("Nearest Neighbor"));
    m_pResampleMethod->setItemText(1, text("Bilinear"));
    m_pResampleMethod->setItemText(2, text("Bicubic"));
    m_pReset->setText(text("Reset"));
}
