/*
 * Gives access to the widgets of the option bar, whose pointers are null until setupUi fills them.
 * The bar owns the widgets as their Qt parent, so nothing is deleted here and the pointers end
 * with the bar.
 */
#pragma once
// The form of the selection option bar, built in code.

class QFrame;
class QGridLayout;
class QLabel;
class QSpinBox;
class QToolButton;
class QWidget;

namespace Ui
{
class SelectionOptions
{
public:
    void setupUi(QWidget* bar);
    void retranslateUi(QWidget* bar);

    QGridLayout* gridLayout = nullptr;
    QLabel* m_pPicture = nullptr;
    QFrame* frame_4 = nullptr;
    QToolButton* m_pReplace = nullptr;
    QToolButton* m_pUnite = nullptr;
    QToolButton* m_pSubtract = nullptr;
    QToolButton* m_pIntersect = nullptr;
    QFrame* frame_5 = nullptr;
    QLabel* label = nullptr;
    QSpinBox* m_pFeather = nullptr;
    QFrame* frame_6 = nullptr;
    QToolButton* m_pRefineSelection = nullptr;
};
} // namespace Ui
