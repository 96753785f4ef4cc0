#pragma once
// The working part of the magic wand: its controls and user values, the
// selection modes with their temporary keys and cursors, and the gesture on
// the view's scene. A click selects the pixels close to the clicked colour
// (connected or everywhere, in the selected layer or the composite) and
// records them as one selection command; in create-new mode a press on the
// selection moves it, and a click on it removes it. The document stays
// locked and the registered shortcuts off from the press to the release.

#include "SelectionCommandData.h"

#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtGui/QCursor>

#include <functional>

class IDocumentView;
class KLCommonComboBox;
class KLDocumentInterface;
class KeloAppKeyHook;
class MagicWandTool;
class OToolBoxButton;
class OToolBoxWidget;
class QAction;
class QCheckBox;
class QGraphicsScene;
class QGraphicsSceneMouseEvent;
class QSlider;
class QSpinBox;
class QToolButton;
class VNActivateAction;

class MagicWandPrivate : public QObject
{
    Q_OBJECT
public:
    explicit MagicWandPrivate(MagicWandTool* tool);
    // An open gesture ends first, as a release would end it.
    ~MagicWandPrivate() override;

    bool SetActivated(bool on);
    bool IsActivated() const { return m_active; }
    VNActivateAction* GetActivateAction() const { return m_activateAction; }
    void AttachToolBox(OToolBoxWidget* toolBox);
    void SaveSettings();
    void LoadSettings();
    bool SetDocumentView(IDocumentView* view);

    QWidget* GetToolBar() const { return m_toolBar; }
    QWidget* GetToolWidget() const { return m_toolWidget; }
    OToolBoxButton* GetToolButton() const { return m_toolButton; }

    bool eventFilter(QObject* watched, QEvent* event) override;

    // Called with the command's text just before a selection command is
    // built (for a click, once its pixels are known); a test throws from it
    // to reach the error handling. GUI thread only.
    using ApplyHook = std::function<void(const QString& text)>;
    static void SetApplyHook(const ApplyHook& hook);

private slots:
    void intersectActivated(bool checked);
    void subtractActivated(bool checked);
    void uniteActivated(bool checked);
    void replaceActivated(bool checked);
    void activateGeometryOp(SelectionCommandData::LogicalOp op);
    void activateGeometryOp(int index);
    void KeyPressed(int key);
    void KeyReleased(int key);
    void ToolButtonPressed(OToolBoxButton* button);
    void OnExplicitlyActivated(bool checked);
    void OnImplicitlyActivated(bool checked);
    void OnRefineRegistered(QAction* action);

private:
    Q_DISABLE_COPY(MagicWandPrivate)

    // Controls (MagicWandControls.cpp).
    void BuildToolWidget();
    void BuildToolBar();
    void BuildToolButton(MagicWandTool* tool);
    void ChooseOperation(SelectionCommandData::LogicalOp op, int modeIndex);
    void ApplyModifiers();
    void SetOperationCursor();

    // The gesture (MagicWandGesture.cpp).
    void MousePress(QGraphicsSceneMouseEvent* event);
    void MouseMove(QGraphicsSceneMouseEvent* event);
    void MouseRelease(QGraphicsSceneMouseEvent* event);
    // True when the point lies on a selection pixel of alpha above 127.
    bool OnSelectedPixel(const QPoint& point) const;
    void UpdateHover(const QPoint& point);
    // The sampled layer index, -1 when no layer is selected.
    int SampledLayer() const;
    // False when it failed: the failure is shown and the gesture ended.
    bool ApplyWand(const QPointF& scenePoint, int layer);
    void RemoveSelection();
    void RecordMove(const QPoint& delta);
    void ShowSelectionWarning();
    void ReleaseViewLock();
    void UnlockDocument();
    // Ends a gesture still open (a selection move, a press that found no
    // layer) as a release does, without a hover update: a moved selection is
    // recorded, the view lock and the document lock go back.
    void EndOpenGesture();
    void InstallOnView();
    void UninstallFromView();

    QWidget* m_toolBar = nullptr;
    QWidget* m_toolWidget = nullptr;
    VNActivateAction* m_activateAction = nullptr;
    OToolBoxButton* m_toolButton = nullptr;
    SelectionCommandData::LogicalOp m_effectiveOp = SelectionCommandData::Replace;
    SelectionCommandData::LogicalOp m_chosenOp = SelectionCommandData::Replace;
    KLCommonComboBox* m_modeCombo = nullptr;
    QSlider* m_toleranceSlider = nullptr;
    QSpinBox* m_toleranceSpin = nullptr;
    QCheckBox* m_sampleAllLayers = nullptr;
    QCheckBox* m_contiguous = nullptr;
    QToolButton* m_replace = nullptr;
    QToolButton* m_unite = nullptr;
    QToolButton* m_subtract = nullptr;
    QToolButton* m_intersect = nullptr;
    QToolButton* m_refineSelection = nullptr;
    int m_modifierMode = 0;
    IDocumentView* m_view = nullptr;
    bool m_active = false;
    QCursor m_savedCursor;
    KeloAppKeyHook* m_keyHook = nullptr;
    int m_modifiers = 0;
    int m_selectionGrab = 0;
    int m_moved = 0;
    QPoint m_pressPoint;
    QPoint m_startSelectionOffset;
    bool m_viewLocked = false;
    // Guarded: the document may go with its view while the lock is held.
    QPointer<KLDocumentInterface> m_lockedDocument;

    OToolBoxWidget* m_toolBox = nullptr;
    QPointer<QGraphicsScene> m_filteredScene;
    // A press has left the gesture open until the release.
    bool m_gestureOpen = false;
};
