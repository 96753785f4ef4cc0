#pragma once
// The gradient editor's form, built in code: the "Gradient" tab with the
// list of stored gradients and its buttons, the "Edit" tab with the stop bar,
// the colour sources, the colour channels and the zoom. Each slider and the
// spin box of its row follow each other.

class KLColorComboBox;
class QFrame;
class QGraphicsView;
class QLabel;
class QListView;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QWidget;

namespace Ui
{
class GradientDialogWidget
{
public:
    // Builds the form on the widget; the texts are translated in the
    // context "GradientDialogWidget".
    void setupUi(QWidget* form);
    void retranslateUi(QWidget* form);

    QTabWidget* m_pTabWidget = nullptr;

    QWidget* m_pGradientTab = nullptr;
    QListView* m_pGradientListView = nullptr;
    QPushButton* m_pGradienTabNewBtn = nullptr;
    QPushButton* m_pCopyBtn = nullptr;
    QPushButton* m_pGradienTabDeleteBtn = nullptr;
    QPushButton* m_pGradientTabSaveBtn = nullptr;
    QPushButton* m_pOKBtn = nullptr;

    QWidget* m_pEditTab = nullptr;
    QGraphicsView* m_pEditTabGraphicsView = nullptr;
    QPushButton* m_pEditTabPickUpBtn = nullptr;
    QPushButton* m_pEditTabFgColorBtn = nullptr;
    QPushButton* m_pEditTabBgColorBtn = nullptr;
    KLColorComboBox* m_pCustomColor = nullptr;
    QLabel* m_pEditTabColorIndLabel = nullptr;
    QFrame* m_pEditTabColorIndicator = nullptr;
    QPushButton* m_pEditTabRemoveBtn = nullptr;
    QPushButton* m_pEditTabDeleteBtn = nullptr;

    QFrame* m_pEditTabColorInstruments = nullptr;
    QLabel* m_pEditTabRedLabel = nullptr;
    QSlider* m_pEditTabRedSlider = nullptr;
    QSpinBox* m_pEditTabRedSpin = nullptr;
    QLabel* m_pEditTabGreenLabel = nullptr;
    QSlider* m_pEditTabGreenSlider = nullptr;
    QSpinBox* m_pEditTabGreenSpin = nullptr;
    QLabel* m_pEditTabBlueLabel = nullptr;
    QSlider* m_pEditTabBlueSlider = nullptr;
    QSpinBox* m_pEditTabBlueSpin = nullptr;
    QLabel* m_pEditTabOpacityLabel = nullptr;
    QSlider* m_pEditTabOpacitySlider = nullptr;
    QSpinBox* m_pEditTabOpacitySpin = nullptr;

    QLabel* m_pEditTabOpacityLabel_2 = nullptr;
    QLabel* m_pEditTabZoomLabel = nullptr;
    QPushButton* m_pEditTabZoomInBtn = nullptr;
    QPushButton* m_pEditTabZoomOutBtn = nullptr;
    QPushButton* m_pEditTabNoZoomBtn = nullptr;
    QPushButton* m_pSaveCurrentBtn = nullptr;

private:
    void SetUpGradientTab();
    void SetUpEditTab();
    void SetUpChannelRows();
};
} // namespace Ui
