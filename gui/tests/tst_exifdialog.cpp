// The EXIF list dialog: one disabled, top-left row per element, sortable.
#include "ExifDialog.h"

#include <QtGui/QStandardItemModel>
#include <QtTest/QtTest>
#include <QtWidgets/QTableView>

// Fills the dialog with EXIF elements and reads them back through the model behind the table view.
// The list handed to SetExifData also supplies the expected values, so model row and list position
// must agree while the cells are compared. Sorting is tried last because it reorders the model and
// ends that agreement.
class tst_ExifDialog : public QObject
{
    Q_OBJECT
private slots:
    void rows_data()
    {
        QTest::addColumn<bool>("withElements");
        QTest::newRow("empty") << false;
        QTest::newRow("two elements") << true;
    }

    void rows()
    {
        QFETCH(bool, withElements);
        QList<VNEXIFElement> exif;
        if (withElements)
            exif << VNEXIFElement(10, QStringLiteral("Model X")) << VNEXIFElement(9, QStringLiteral("Maker Y"));
        ExifDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("EXIF Information"));
        dialog.SetExifData(exif);
        auto* view = dialog.Content()->findChild<QTableView*>(QStringLiteral("m_pTableView"));
        // The pointer is tested first, so a view that is not found by its object name fails the
        // check instead of being dereferenced.
        QVERIFY(view && view->isSortingEnabled());
        QAbstractItemModel* model = view->model();
        QCOMPARE(model->columnCount(), 3);
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Title"));
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Value"));
        QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Description"));
        QCOMPARE(model->rowCount(), exif.size());
        // Reading the enabled state and alignment from the items needs the concrete model type; a
        // different model class stops the test here.
        auto* items = qobject_cast<QStandardItemModel*>(model);
        QVERIFY(items);
        for (int row = 0; row < exif.size(); ++row)
        {
            const VNEXIFElement& element = exif.at(row);
            QCOMPARE(items->item(row, 0)->text(), VNEXIFElement::GetTypeName(element.GetType()));
            QCOMPARE(items->item(row, 1)->text(), element.GetValue().toString());
            QCOMPARE(items->item(row, 2)->text(), VNEXIFElement::GetDescription(element.GetType()));
            for (int column = 0; column < 3; ++column)
            {
                QVERIFY(!items->item(row, column)->isEnabled());
                QCOMPARE(items->item(row, column)->textAlignment(), Qt::AlignLeft | Qt::AlignTop);
            }
        }
        if (exif.size() == 2)
        {
            // The elements went in as "Model X", "Maker Y". Ascending order on the value column
            // has to swap them, since "Ma" sorts before "Mo".
            view->sortByColumn(1, Qt::AscendingOrder);
            QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("Maker Y"));
        }
    }
};

VARNEX_TEST_MAIN(tst_ExifDialog)
#include "tst_exifdialog.moc"
