/*
 * Carries out the crop of the locked document and lets the user pick the shield's colour. Crop
 * turns the frame's current node positions into a transform and a canvas size and hands both to
 * the change command, together with the options from the crop bar. Errors thrown by the command
 * are logged and shown to the user here.
 */
#include "CropTool_p.h"

#include "ChangeCommandHelper.h"
#include "ControlNode.h"
#include "IDocumentView.h"
#include "KLColorDlg.h"
#include "KLDocumentInterface.h"
#include "KLLog.h"
#include "KLMdiArea.h"
#include <QtWidgets/QMainWindow>
#include "KLMessageBox.h"

#include <QtGui/QVector2D>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QRadioButton>

#include <exception>

#define CROP_APPLY_LOG_PATH "src/croptoolprivate/CropTool_p"

bool CropToolPrivate::Crop()
{
    if (m_nodes.size() != 8 || !m_lockedDocument)
        return false;
    const CropFrameMath::Nodes positions = NodePositions();
    // The sides are measured between corner nodes, so the size holds for a rotated frame too.
    const float w = QVector2D(positions[2] - positions[0]).length();
    const float h = QVector2D(positions[6] - positions[0]).length();
    QTransform t;
    // The transform takes the frame's top-left corner to the origin and lays its sides along the
    // axes, which undoes the frame's rotation.
    const QPolygonF target({QPointF(0, 0), QPointF(w, 0), QPointF(w, h), QPointF(0, h)});
    if (!QTransform::quadToQuad(CropFrameMath::Corners(positions), target, t))
        return false;
    // A size the canvas cannot take is refused here, so that the frame stays
    // and the user is told; the same canvas again is no change and ends the
    // crop quietly.
    const QSize size{int(w), int(h)};
    const int largest = int(KLDocumentInterface::MAX_DOC_DIMENSION);
    if (size.width() < 1 || size.height() < 1 || size.width() > largest || size.height() > largest)
        return false;
    // Bicubic is requested only for angles that are not multiples of 90 degrees.
    const bool bicubic = !CropFrameMath::IsQuarterTurn(m_cropForm.m_pAngle->value());
    try
    {
        ChangeCommandHelper::MakeCropCommand(m_lockedDocument, tr("Crop"), t, size, m_cropForm.m_pHideChb->isChecked(),
                                             bicubic, m_view ? m_view->GetHistory() : nullptr);
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(CROP_APPLY_LOG_PATH, e);
        KLMessageBox::Warning(KLMdiArea::MainWindow(), tr("Operation error"),
                              tr("Cannot crop. Unexpected error occurred."), KLMessageBox::Close, KLMessageBox::Close);
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(CROP_APPLY_LOG_PATH);
        KLMessageBox::Warning(KLMdiArea::MainWindow(), tr("Operation error"),
                              tr("Cannot crop. Unexpected error occurred.\nApplication will stop!"),
                              KLMessageBox::Close, KLMessageBox::Close);
        // An exception of unknown type is passed on to the caller once the message is closed.
        throw;
    }
    return true;
}

void CropToolPrivate::OnSelectShieldColor()
{
    QColor taken = m_shieldColor;
    KLColorDlg dialog(taken, nullptr);
    dialog.setWindowTitle(tr("Select a color"));
    // While the dialog is open, each colour change goes to the same slot, so the colour is
    // previewed live.
    connect(dialog.GetColorDlg(), &QColorDialog::currentColorChanged, this,
            &CropToolPrivate::CurrendShielColorChanged);
    if (dialog.Exec() == 1)
        taken = dialog.CurrentColor();
    // Without acceptance taken still holds the colour from before the dialog, so this call puts it
    // back over the previewed ones.
    CurrendShielColorChanged(taken);
}
