#pragma once
// Asks what to fill with and how: the contents (foreground, background or a
// custom colour, or a texture pattern), the blend mode, the opacity and,
// where the caller shows them, the rendering options. It fills nothing
// itself: the caller runs it with Exec and, when it was accepted, asks it for
// a brush, a composition mode and an opacity. The choices are kept as user
// values when an accepted dialog is deleted.

#include "gui_export.h"

#include "KLDialog.h"

#include <QtGui/QBrush>
#include <QtGui/QColor>
#include <QtGui/QPainter>

class PatternSelectWidget;
namespace Ui
{
class FillOptions;
}

class GUI_EXPORT KLFillOptionsDialog : public KLDialog
{
    Q_OBJECT
public:
    enum ContentType
    {
        ForegroundColor = 0,
        BackgroundColor = 1,
        CustomColor = 2,
        Pattern = 3
    };

    KLFillOptionsDialog(QWidget* parent, Qt::WindowFlags flags);
    ~KLFillOptionsDialog() override;

    QPainter::CompositionMode GetCompositionMode() const;
    // The brush for filling pixels, and for filling a mask (whose foreground
    // and background are the mask colours); an empty brush when there is
    // nothing to fill with.
    QBrush GetContentsBrush() const;
    QBrush GetContentsMaskBrush() const;
    // Percent, 0 to 100.
    int GetOpacity() const;
    // Pixels, 0 to 255.
    int GetFeather() const;
    bool IsAntialiased() const;
    void SetRenderOptionsVisible(bool visible);
    void SetCustomColor(const QColor& colour);

    // The folder whose files are offered as patterns; empty (the default)
    // stands for the resource folder's "textures".
    static void SetTexturesFolder(const QString& folder);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void OnPatternChanged(int index);
    void OnGlobalPatternIndexChanged(int index);
    void OnPatternDoubleClicked(int index);
    void OnShowPatternSelectMenu(bool checked);
    void OnColorLabel();

private:
    ContentType GetContentType() const;
    QBrush ContentsBrush(const QColor& foreground, const QColor& background) const;
    void AddTextures();
    void RestoreState();
    void SaveState();
    void ShowPatternIcon(int index);

    Ui::FillOptions* m_pForm;
    QColor m_customColor;
    PatternSelectWidget* m_pPatternSelect = nullptr;
};
