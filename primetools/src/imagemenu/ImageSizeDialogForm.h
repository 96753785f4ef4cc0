#pragma once
// The form of the image size dialog, built in code: the pixel dimensions, the
// document size with its units and resolution, the constraint, the resampling
// method, OK, Cancel and Reset. Its texts are translated in the context
// "ImageSizeDialog"; the form keeps its size hint as a fixed size.

class KLCommonComboBox;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;

class ImageSizeDialogForm
{
public:
    QGroupBox* m_pDimensionGroup = nullptr;
    QLabel* m_pPixelWidthLbl = nullptr;
    QLabel* m_pPixelWidth = nullptr;
    QLabel* m_pPixelWidthUnitLbl = nullptr;
    QLabel* m_pPixelHeightLbl = nullptr;
    QLabel* m_pPixelHeight = nullptr;
    QLabel* m_pPixelHeightUnitLbl = nullptr;
    QLabel* m_pConstrainDimensions = nullptr;

    QGroupBox* m_pDocumentSizeGroup = nullptr;
    QLabel* label_13 = nullptr;
    QDoubleSpinBox* m_pNewWidth = nullptr;
    KLCommonComboBox* m_pWidthUnits = nullptr;
    QLabel* label_12 = nullptr;
    QDoubleSpinBox* m_pNewHeight = nullptr;
    KLCommonComboBox* m_pHeightUnits = nullptr;
    QLabel* label_14 = nullptr;
    QDoubleSpinBox* m_pResolution = nullptr;
    QComboBox* comboBox_2 = nullptr;
    QLabel* m_pConstrainProportions = nullptr;

    QCheckBox* m_pConstrain = nullptr;
    QCheckBox* m_pResample = nullptr;
    QLabel* label_15 = nullptr;
    KLCommonComboBox* m_pResampleMethod = nullptr;
    QDialogButtonBox* buttonBox = nullptr;
    QPushButton* m_pReset = nullptr;

    void setupUi(QWidget* form);
    void retranslateUi(QWidget* form);
};
