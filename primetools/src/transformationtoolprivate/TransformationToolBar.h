#pragma once
// The transformation tool's option bar, built in code: the reference-point
// picker, the read-only fields of the reference point, scale, angle and skew,
// and the apply and cancel buttons. Its texts are translated in the context
// "TransformationToolBarWidget".

class QCheckBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TransformationCenterPointControl;

class TransformationToolBarWidget
{
public:
    QGridLayout* gridLayout_2 = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    TransformationCenterPointControl* m_pCenterTransformParent = nullptr;
    QFrame* frame_4 = nullptr;
    QLabel* m_pXReferenceLbl = nullptr;
    QLineEdit* m_pXReferenceEdit = nullptr;
    QLabel* m_pYReferenceLbl = nullptr;
    QLineEdit* m_pYReferenceEdit = nullptr;
    QFrame* frame_6 = nullptr;
    QLabel* m_pHScaleLbl = nullptr;
    QLineEdit* m_pHScaleEdit = nullptr;
    QLabel* m_pVScaleLbl = nullptr;
    QLineEdit* m_pVScaleEdit = nullptr;
    QCheckBox* m_pAspectRatioChb = nullptr;
    QFrame* frame_7 = nullptr;
    QLabel* m_pAngleLbl = nullptr;
    QLineEdit* m_pAngleEdit = nullptr;
    QLabel* m_pHSkewLbl = nullptr;
    QLineEdit* m_pHSkewEdit = nullptr;
    QLabel* m_pVSkewLbl = nullptr;
    QLineEdit* m_pVSkewEdit = nullptr;
    QFrame* frame_8 = nullptr;
    QPushButton* m_pOkCommitBtn = nullptr;
    QPushButton* m_pCancelCommitBtn = nullptr;
    QFrame* frame_5 = nullptr;

    void setupUi(QWidget* form);
    void retranslateUi(QWidget* form);
};
