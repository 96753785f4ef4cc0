#pragma once
// The base of the option bars of the brush-driven tools. It owns the bar's
// brush settings pop-up and, on request, a pattern picker pop-up; keeps the
// bar's size, spacing and opacity and the pop-up's in step both ways;
// provides the keys that change the blend mode and the opacity while the
// owning tool is active; and routes every value change from outside through
// six virtual setters that do nothing here: a bar overrides those that match
// a control it has and ignores the other requests.

#include "edittoolpanels_export.h"

#include <QtCore/QList>
#include <QtGui/QKeySequence>
#include <QtWidgets/QWidget>

#include <array>

#include "IBrush.h"
class KLBrushSettings;
class KLShortcut;
class PatternSelectWidget;
class QSpinBox;
class QToolButton;

class EDITTOOLPANELS_EXPORT VNBrushToolbarWidget : public QWidget
{
    Q_OBJECT
public:
    explicit VNBrushToolbarWidget(QWidget* parent = nullptr, bool withPatterns = false);
    ~VNBrushToolbarWidget() override;

    void NextBlendMode();
    void PreviousBlendMode();
    // Never null.
    KLBrushSettings* GetBrushes() const;
    // Null for a bar built without one.
    PatternSelectWidget* GetPatterns() const;
    // A bar that has its keys keeps them.
    void CreateShortcuts();
    void ReleaseShortcuts();

signals:
    void OpacityChanged(int opacity);
    void SpacingChanged(int spacing);
    void SizeChanged(int size);

public slots:
    void SetOpacity(int opacity);
    void SetSpacing(int spacing);
    void SetSize(int size);
    void SetBlendMode(int mode);

protected:
    // Shows the pop-up one pixel below the button and watches it, or hides
    // it and stops watching.
    void ShowPopup(QWidget* popup, QToolButton* button, bool on);
    // The settings pop-up's events: Hide releases the button; a modal window
    // blocking it keeps it up when it loses activation; otherwise losing
    // activation to anything but its own pressed button hides it. With
    // raiseOnUnblock the pop-up is raised when the modal window goes.
    void FilterSettingsEvent(QEvent* event, QToolButton* button, bool& blocked, bool raiseOnUnblock);
    // The pattern picker's events: as the settings pop-up's without blocking.
    void FilterPatternEvent(QEvent* event, QToolButton* button);
    // The button shows the brush's icon, white on the dark theme.
    static void ShowBrushIcon(QToolButton* button, IBrush* brush);
    // The spin boxes' changes become the bar's change signals; a bar without
    // an opacity control passes null.
    void ForwardValues(QSpinBox* size, QSpinBox* opacity, QSpinBox* spacing);

private slots:
    void OnShortcutActivated(const QKeySequence& key, int id);
    void OnOpacityShortcut();

private:
    Q_DISABLE_COPY(VNBrushToolbarWidget)
    virtual void SetOpacityValue(int opacity);
    virtual void SetSizeValue(int size);
    virtual void SetSpacingValue(int spacing);
    virtual void SetNextBlendMode();
    virtual void SetPreviousBlendMode();
    virtual void SetBlendModeValue(int mode);

    static bool PointerOutside(QToolButton* button);

    KLBrushSettings* m_brushes;
    PatternSelectWidget* m_patterns = nullptr;
    // Previous, next, then the twelve direct modes.
    std::array<KLShortcut*, 14> m_blendShortcuts{};
    // Entry i is the key of digit i.
    QList<KLShortcut*> m_opacityShortcuts;
};
