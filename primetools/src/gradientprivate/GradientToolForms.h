/*
 * Keeps the widget pointers of two control panels, so that the tool can read and set the controls
 * directly. The pointers start out null, so a form needs setupUi before its controls are used.
 * Neither class has a destructor of its own, so destroying a form does not delete the widgets. The
 * tool reads the type, repeat count and outside switch from the toolbar form, and the opacity from
 * the other one.
 */
#pragma once
// The gradient tool's option bar "GradientToolbarWidget" and settings widget
// "GradientToolWidget", built in code. Their texts are translated in the
// contexts named after the forms.

class KLCommonComboBox;
class QCheckBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QToolButton;
class QWidget;

class GradientToolbarForm
{
public:
    QGridLayout* gridLayout = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* m_pPictureLabelMain = nullptr;
    QFrame* frame_4 = nullptr;
    QToolButton* m_pOpenGradientDlg = nullptr;
    // The index is the gradient type, 0 to 3; CreateCurrentGradient prefers it to the stored type.
    KLCommonComboBox* m_pGradientTBTypeCombo = nullptr;
    QLabel* m_pGradientTBIcon = nullptr;
    QLabel* m_pGradientTBRepeatLabel = nullptr;
    QSpinBox* m_pGradientTBRepeatSpin = nullptr;
    QCheckBox* m_pGradientTBDrawOutsideCheck = nullptr;
    QFrame* frame_5 = nullptr;

    void setupUi(QWidget* form);
    void retranslateUi(QWidget* form);
};

class GradientToolWidgetForm
{
public:
    QGridLayout* gridLayout_2 = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QPushButton* m_pGradientOptLinearGradientBtn = nullptr;
    QPushButton* m_pGradientOptCircleGradientBtn = nullptr;
    QPushButton* m_pGradientOptRectGradientBtn = nullptr;
    QPushButton* m_pGradientOptAngleGradientBtn = nullptr;
    QFrame* line_2 = nullptr;
    QGridLayout* gridLayout = nullptr;
    QLabel* m_pGradientOptOpacityLabel = nullptr;
    QSlider* m_pGradientOptOpacitySlider = nullptr;
    // A percentage: ApplyOpacity multiplies each stop's alpha by it.
    QSpinBox* m_pGradientOptOpacitySpin = nullptr;
    QLabel* m_pGradientOptRepeatLabel = nullptr;
    QSlider* m_pGradientOptRepeatSlider = nullptr;
    QSpinBox* m_pGradientOptRepeatSpin = nullptr;
    QLabel* m_pGradientOptTypeLabel = nullptr;
    KLCommonComboBox* m_pGradientOptTypeCombo = nullptr;
    QFrame* line_3 = nullptr;
    QCheckBox* m_pGradientOptDrawOutsideCheck = nullptr;

    void setupUi(QWidget* form);
    void retranslateUi(QWidget* form);
};
