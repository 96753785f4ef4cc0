#pragma once
// The question put to the user when a running batch meets a conflict: a
// warning picture, a text, answer buttons with ids and "Do that for next
// conflicts". Exec returns the clicked button's id (0 when closed).

#include "KLDialog.h"
#include "gui_export.h"

class QSignalMapper;
namespace Ui
{
class BatchConflictQuestionWidget;
}

class GUI_EXPORT KLBatchConflictQuestionDialog : public KLDialog
{
    Q_OBJECT
public:
    explicit KLBatchConflictQuestionDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLBatchConflictQuestionDialog() override;

    void SetText(const QString& text);
    // Buttons sit in increasing order of id; a second button with an id
    // replaces the first.
    void AddButton(const QString& text, int id);
    bool IsApplyToAll() const;
    // Shown scaled to 32 by 32.
    void SetPixmap(const QPixmap& pixmap);

private:
    QSignalMapper* m_pMapper;
    Ui::BatchConflictQuestionWidget* m_pForm;
};
