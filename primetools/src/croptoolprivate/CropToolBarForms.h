#pragma once
// The crop tool's two option bars, built in code: the start bar (the fixed
// size of the next crop rectangle) shown while no frame exists, and the crop
// bar (angle, size, shield, area, overlay, apply) shown while one does. Their
// texts are translated in the contexts "CropToolBarStart" and "CropToolBar".

class KLCommonComboBox;
class QCheckBox;
class QDoubleSpinBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QRadioButton;
class QSpinBox;
class QToolButton;
class QWidget;

class CropToolBarStartForm
{
public:
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* m_pPictureLabelMain = nullptr;
    QFrame* frame_4 = nullptr;
    QLabel* label = nullptr;
    QSpinBox* m_pWidthSpn = nullptr;
    QToolButton* m_pSwapBtn = nullptr;
    QLabel* label_2 = nullptr;
    QSpinBox* m_pHeightSpn = nullptr;
    QFrame* frame_5 = nullptr;
    QToolButton* m_pClearBtn = nullptr;
    QToolButton* m_pFromImgBtn = nullptr;
    QFrame* frame_8 = nullptr;

    void setupUi(QWidget* form);
    void retranslateUi(QWidget* form);
};

class CropToolBarForm
{
public:
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* m_pPictureLabelMain = nullptr;
    QFrame* frame_4 = nullptr;
    QLabel* label_3 = nullptr;
    QDoubleSpinBox* m_pAngle = nullptr;
    QLabel* label_7 = nullptr;
    QSpinBox* m_pWidth = nullptr;
    QLabel* label_6 = nullptr;
    QSpinBox* m_pHeight = nullptr;
    QFrame* frame = nullptr;
    QCheckBox* m_pShieldChb = nullptr;
    QLabel* label_5 = nullptr;
    QToolButton* m_pShieldColor = nullptr;
    QLabel* label_4 = nullptr;
    QSpinBox* m_pOpacitySpin = nullptr;
    QFrame* frame_2 = nullptr;
    QLabel* label = nullptr;
    QRadioButton* m_pDeleteChb = nullptr;
    QRadioButton* m_pHideChb = nullptr;
    QFrame* frame_3 = nullptr;
    QLabel* label_2 = nullptr;
    KLCommonComboBox* m_pGuideOverlay = nullptr;
    QFrame* frame_5 = nullptr;
    QToolButton* m_pCommitBtn = nullptr;
    QToolButton* m_pCancelBtn = nullptr;
    QToolButton* m_pToNewDocument = nullptr;
    QFrame* frame_6 = nullptr;

    void setupUi(QWidget* form);
    void retranslateUi(QWidget* form);
};
