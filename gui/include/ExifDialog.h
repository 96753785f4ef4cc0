#pragma once
// Lists an EXIF list in full: tag name, value and description per row.

#include "gui_export.h"

#include "KLDialog.h"
#include "VNEXIFElement.h"

#include <QtCore/QList>

class QStandardItemModel;

namespace Ui
{
class ExifDialog;
}

class GUI_EXPORT ExifDialog : public KLDialog
{
    Q_OBJECT
public:
    explicit ExifDialog(QWidget* parent = nullptr);
    ~ExifDialog() override;

    void SetExifData(const QList<VNEXIFElement>& exif);

private:
    QList<VNEXIFElement> m_exif;
    Ui::ExifDialog* m_form;
    QStandardItemModel* m_model = nullptr;
};
