/*
 * Shows EXIF elements in a dialog as a table with one row per element, giving its title, value and
 * description.
 */
#include "ExifDialog.h"

#include "ui_ExifDialog.h"

#include <QtGui/QStandardItemModel>
#include <QtWidgets/QLayout>

ExifDialog::ExifDialog(QWidget* parent)
    : KLDialog(parent)
    , m_form(new Ui::ExifDialog)
{
    m_form->setupUi(Content());
    setWindowTitle(Content()->windowTitle());
    connect(m_form->m_pButtonBox, &QDialogButtonBox::accepted, this, &KLDialog::Accept);
    connect(m_form->m_pButtonBox, &QDialogButtonBox::rejected, this, &KLDialog::Reject);
    // With this constraint the dialog keeps to its size hint and the user cannot resize it.
    if (layout())
        layout()->setSizeConstraint(QLayout::SetFixedSize);
}

ExifDialog::~ExifDialog()
{
    delete m_form;
}

void ExifDialog::SetExifData(const QList<VNEXIFElement>& exif)
{
    m_exif = exif;
    auto* model = new QStandardItemModel(0, 3, this);
    model->setHorizontalHeaderLabels({tr("Title"), tr("Value"), tr("Description")});
    for (const VNEXIFElement& element : m_exif)
    {
        QList<QStandardItem*> row{new QStandardItem(VNEXIFElement::GetTypeName(element.GetType())),
                                  new QStandardItem(element.GetValue().toString()),
                                  new QStandardItem(VNEXIFElement::GetDescription(element.GetType()))};
        for (QStandardItem* item : row)
        {
            // A disabled item can be neither selected nor edited.
            item->setEnabled(false);
            item->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
        }
        model->appendRow(row);
    }
    m_form->m_pTableView->setModel(model);
    // The old model is deleted only after the view has switched to the new one, so the view is not
    // left with a freed model.
    delete m_model;
    m_model = model;
    m_form->m_pTableView->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Fitted last, because the heights depend on the new model's text.
    m_form->m_pTableView->resizeRowsToContents();
}
