#pragma once
// The form of the canvas size dialog, built in code: the current size, the
// new size with its units, the resolution, the constraint, the anchor frame
// and OK and Cancel. Its texts are translated in the context
// "CanvasSizeDialog".

class KLCommonComboBox;
class QCheckBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QLabel;
class QSpinBox;
class QWidget;

class CanvasSizeDialogForm
{
public:
    QGroupBox* m_pCurrentSizeGroup = nullptr;
    QLabel* label = nullptr;
    QLabel* m_pCurrUnitsWidth = nullptr;
    QLabel* m_pUnitsWidth = nullptr;
    QLabel* m_pCurrPixWidth = nullptr;
    QLabel* label_9 = nullptr;
    QLabel* label_2 = nullptr;
    QLabel* m_pCurrUnitsHeight = nullptr;
    QLabel* m_pUnitsHeight = nullptr;
    QLabel* m_pCurrPixHeight = nullptr;
    QLabel* label_10 = nullptr;

    QGroupBox* m_pNewSizeGroup = nullptr;
    QLabel* label_4 = nullptr;
    QDoubleSpinBox* m_pNewWidth = nullptr;
    KLCommonComboBox* m_pWidthUnits = nullptr;
    QLabel* label_3 = nullptr;
    QDoubleSpinBox* m_pNewHeight = nullptr;
    KLCommonComboBox* m_pHeightUnits = nullptr;
    QLabel* label_5 = nullptr;
    QSpinBox* m_pDPI = nullptr;
    QCheckBox* m_pConstrainProportions = nullptr;
    QLabel* label_6 = nullptr;
    QFrame* m_pAnchorFrame = nullptr;
    QGridLayout* m_pAnchorLayout = nullptr;

    QDialogButtonBox* buttonBox = nullptr;

    void setupUi(QWidget* form);
    void retranslateUi(QWidget* form);
};
