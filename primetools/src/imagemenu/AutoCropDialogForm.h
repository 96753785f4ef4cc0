#pragma once
// The form of the auto crop dialog, built in code: the crop mode, the sides
// to crop, the tolerance, OK and Cancel. Its texts are translated in the
// context "AutoCropDlg".

class QCheckBox;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QSpinBox;
class QWidget;

class AutoCropDialogForm
{
public:
    QGroupBox* m_pModeGroup = nullptr;
    QRadioButton* m_pTransparent = nullptr;
    QRadioButton* m_pLeftTopPixel = nullptr;
    QRadioButton* m_pBottomRightPixel = nullptr;
    QRadioButton* m_pAuto = nullptr;
    QGroupBox* m_pAreaGroup = nullptr;
    QCheckBox* m_pLeft = nullptr;
    QCheckBox* m_pTop = nullptr;
    QCheckBox* m_pRight = nullptr;
    QCheckBox* m_pBottom = nullptr;
    QGroupBox* m_pToleranceGroup = nullptr;
    QLabel* m_pToleranceLabel = nullptr;
    QSpinBox* m_pTolerance = nullptr;
    QDialogButtonBox* buttonBox = nullptr;

    void setupUi(QWidget* form);
    void retranslateUi(QWidget* form);
};
