/*
 * Gives the code of the selection tool access to the widgets and layouts of its options panel.
 * Every pointer is null until setupUi has created the form; retranslateUi only renews texts and
 * entries and relies on those pointers. The panel owns the whole form through Qt's parent links,
 * so nothing is deleted here, and the pointers must not be used once the panel is destroyed.
 */
#pragma once
// The form of the selection tool's options panel, built in code.

class KLCommonComboBox;
class QCheckBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QWidget;

namespace Ui
{
class SelectionWidget
{
public:
    void setupUi(QWidget* panel);
    void retranslateUi(QWidget* panel);

    QGridLayout* gridLayout_2 = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QPushButton* m_pRectSel = nullptr;
    QPushButton* m_pEllipseSel = nullptr;
    QPushButton* m_pLassoSel = nullptr;
    QPushButton* m_pPolygonSel = nullptr;
    QPushButton* m_pVerticalSel = nullptr;
    QPushButton* m_pHorizontalSel = nullptr;
    QFrame* line_2 = nullptr;
    QGridLayout* gridLayout = nullptr;
    QLabel* m_pModeLabel = nullptr;
    KLCommonComboBox* m_pModeCombo = nullptr;
    QLabel* m_pStyleLabel = nullptr;
    KLCommonComboBox* m_pStyleCombo = nullptr;
    QLabel* m_pCornersLabel = nullptr;
    QSlider* m_pCornersSlider = nullptr;
    QSpinBox* m_pCornersSpin = nullptr;
    QLabel* m_pFeatherLabel = nullptr;
    QSlider* m_pFeatherSlider = nullptr;
    QSpinBox* m_pFeatherSpin = nullptr;
    QFrame* line_3 = nullptr;
    QHBoxLayout* horizontalLayout_3 = nullptr;
    QCheckBox* m_pSelectionChB = nullptr;
    QFrame* line_4 = nullptr;
    QCheckBox* m_pAutoscrollChb = nullptr;
    // This row and the size row have the same build but separate spin boxes, so a proportion and a
    // size keep their values side by side.
    QHBoxLayout* m_pProportionalLayout = nullptr;
    QLabel* m_pProportionLabel = nullptr;
    QSpinBox* m_pProportionSpinW = nullptr;
    QLabel* m_pXProportionLabel = nullptr;
    QSpinBox* m_pProportionSpinH = nullptr;
    QHBoxLayout* m_pSizeLayout = nullptr;
    QLabel* m_pSizeLabel = nullptr;
    QSpinBox* m_pSizeSpinW = nullptr;
    QLabel* m_pXSizeLabel = nullptr;
    QSpinBox* m_pSizeSpinH = nullptr;
};
} // namespace Ui
