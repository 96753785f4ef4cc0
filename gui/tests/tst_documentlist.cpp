// The document list: entry data by role, the "select all" box, pointers,
// pictures cut to their box and the elided lines of an entry.
#include "GuiTestFonts.h"
#include "KLDocumentItemDelegate.h"
#include "KLDocumentsComboBox.h"
#include "KLFooterBar.h"

#include <QtGui/QPainter>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QStyle>

namespace DocumentListTest
{
// The address is a mere token to store, read back and compare. No object lives there, so a test
// must not pass it to code that dereferences it; the same goes for FakeBatch.
KLDocumentInterface* FakeDocument(quintptr value)
{
    return reinterpret_cast<KLDocumentInterface*>(value);
}
KLBatchDocument* FakeBatch(quintptr value)
{
    return reinterpret_cast<KLBatchDocument*>(value);
}

// The search by object name gives null if the footer has no such box. footHoldsTheSelectAllBox
// checks for that; the other callers use the result at once.
QCheckBox* SelectAll(KLDocumentsComboBox& list)
{
    return list.GetPopupFooter()->Content()->findChild<QCheckBox*>(QStringLiteral("SELECTALL"));
}

// Each entry goes in at the front, so the names run backwards: with a count of 3, row 0 is "Entry
// 2" and row 2 is "Entry 0". An entry that was already there moves down by count rows.
void AddEntries(KLDocumentsComboBox& list, int count)
{
    for (int i = 0; i < count; ++i)
    {
        list.InsertItem(0);
        list.SetDocumentName(0, QStringLiteral("Entry %1").arg(i));
        list.SetChecked(0, false);
    }
}

// One step: "c0"/"u0" checks or unchecks entry 0, "n0" renames it, "x0"
// removes it, "click" clicks the box.
void RunListStep(KLDocumentsComboBox& list, const QString& step)
{
    // This has to come before the switch: "click" also starts with 'c', and "lick" reads as the
    // number 0, so the step would check entry 0 instead.
    if (step == QLatin1String("click"))
    {
        SelectAll(list)->click();
        return;
    }
    const int index = step.mid(1).toInt();
    switch (step.at(0).toLatin1())
    {
    case 'c':
        list.SetChecked(index, true);
        break;
    case 'u':
        list.SetChecked(index, false);
        break;
    case 'n':
        list.SetDocumentName(index, QStringLiteral("Renamed"));
        break;
    case 'x':
        list.RemoveItem(index);
        break;
    }
}
} // namespace DocumentListTest

class tst_KLDocumentsComboBox : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { GuiTestFonts::UseDejaVuSans(); }

    void footHoldsTheSelectAllBox()
    {
        KLDocumentsComboBox list;
        QCheckBox* box = DocumentListTest::SelectAll(list);
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("Select all:"));
        // Right to left puts the label to the left of its check mark.
        QCOMPARE(box->layoutDirection(), Qt::RightToLeft);
        QVERIFY(qobject_cast<KLDocumentItemDelegate*>(list.GetItemDelegate()));
    }

    void selectAll_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<QStringList>("steps");
        // The numbers are those of Qt::CheckState: 0 unchecked, 1 partially checked, 2 checked.
        QTest::addColumn<int>("boxState");
        QTest::addColumn<QList<bool>>("checked");

        QTest::newRow("one of three on") << 3 << QStringList{"c1"} << 1 << QList<bool>{false, true, false};
        QTest::newRow("all three on") << 3 << QStringList{"c1", "c0", "c2"} << 2 << QList<bool>{true, true, true};
        // The removals shift the rows: the first takes an unchecked entry, the second the checked
        // one now at row 0, the third the last entry. The empty list then has no unchecked entry,
        // and the box is expected to be on.
        QTest::newRow("every entry removed") << 3 << QStringList{"c1", "x0", "x0", "x0"} << 2 << QList<bool>{};
        QTest::newRow("click while off") << 3 << QStringList{"click"} << 2 << QList<bool>{true, true, true};
        // A click on a partly checked box has to fill the list up, not clear it or leave the box
        // in its middle state.
        QTest::newRow("click while partly on")
            << 3 << QStringList{"c0", "click"} << 2 << QList<bool>{true, true, true};
        QTest::newRow("click while on") << 2 << QStringList{"c0", "c1", "click"} << 0 << QList<bool>{false, false};
        // A rename also changes an entry's data, but not its check state, so the box must stay at
        // 1.
        QTest::newRow("renaming a checked entry leaves the box")
            << 2 << QStringList{"c0", "n0"} << 1 << QList<bool>{true, false};
        // The box has to follow a removal too: one of two checked gives 1, and the one checked
        // entry that remains gives 2.
        QTest::newRow("removing the only unchecked entry") << 2 << QStringList{"c0", "x1"} << 2 << QList<bool>{true};
        QTest::newRow("back off") << 2 << QStringList{"c0", "u0"} << 0 << QList<bool>{false, false};
    }

    void selectAll()
    {
        QFETCH(int, entries);
        QFETCH(QStringList, steps);
        QFETCH(int, boxState);
        QFETCH(QList<bool>, checked);

        KLDocumentsComboBox list;
        DocumentListTest::AddEntries(list, entries);
        for (const QString& step : steps)
            DocumentListTest::RunListStep(list, step);
        QCOMPARE(int(DocumentListTest::SelectAll(list)->checkState()), boxState);
        // The loop below looks at the expected rows alone, so the count has to be compared first
        // to catch a surplus entry.
        QCOMPARE(list.GetItemCount(), checked.size());
        for (int i = 0; i < checked.size(); ++i)
            QCOMPARE(list.IsChecked(i), checked.at(i));
    }

    void entryDataByRole()
    {
        KLDocumentsComboBox list;
        DocumentListTest::AddEntries(list, 1);
        QImage picture(4, 3, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        list.SetDocumentName(0, QStringLiteral("photo"));
        list.SetDocumentInfo(0, QStringLiteral("3000x2000, 8 bit"));
        list.SetThumbnail(0, picture);
        list.SetDocumentPointer(0, DocumentListTest::FakeDocument(0x1000));
        QCOMPARE(list.GetItemData(0, Qt::DisplayRole).toString(), QStringLiteral("photo"));
        // The role is written out as a number here, so moving the info text to another role fails
        // this test even if GetDocumentInfo still works.
        QCOMPARE(list.GetItemData(0, Qt::UserRole + 1).toString(), QStringLiteral("3000x2000, 8 bit"));
        QCOMPARE(list.GetThumbnail(0), picture);
        QCOMPARE(list.GetDocumentInfo(0), QStringLiteral("3000x2000, 8 bit"));
        QCOMPARE(list.GetDocumentPointer(0), DocumentListTest::FakeDocument(0x1000));
        QVERIFY(!list.GetBatchPointer(0));
        list.SetChecked(0, true);
        // The role holds a Qt::CheckState and not a bool, hence 2 for a checked entry.
        QCOMPARE(list.GetItemData(0, Qt::CheckStateRole).toInt(), 2);
        // Unset data and indexes outside the list answer empty.
        DocumentListTest::AddEntries(list, 1);
        // The new entry was inserted at row 0 and pushed "photo" to row 1, so these reads meet an
        // entry whose info and picture were not set.
        QCOMPARE(list.GetDocumentInfo(0), QString());
        QVERIFY(list.GetThumbnail(0).isNull());
        QVERIFY(!list.IsChecked(7));
        QVERIFY(!list.GetDocumentPointer(-1));
        // A name for a row past the end has to be dropped without creating an entry; the count
        // stays at 2.
        list.SetDocumentName(9, QStringLiteral("nowhere"));
        QCOMPARE(list.GetItemCount(), 2);
    }

    void indexOf()
    {
        KLDocumentsComboBox list;
        DocumentListTest::AddEntries(list, 3);
        list.SetDocumentPointer(0, DocumentListTest::FakeDocument(0x1000));
        list.SetBatchPointer(1, DocumentListTest::FakeBatch(0x2000));
        list.SetDocumentPointer(2, DocumentListTest::FakeDocument(0x3000));
        QCOMPARE(list.IndexOf(DocumentListTest::FakeDocument(0x3000)), 2);
        QCOMPARE(list.IndexOf(DocumentListTest::FakeBatch(0x2000)), 1);
        QCOMPARE(list.IndexOf(DocumentListTest::FakeDocument(0x4000)), -1);
        // The batch entry holds no document pointer.
        QCOMPARE(list.IndexOf(static_cast<KLDocumentInterface*>(nullptr)), 1);
        // A null pointer matches the first entry without one of that type. Entry 0 holds a
        // document but no batch, so the answer is 0; the cast picks the overload.
        QCOMPARE(list.IndexOf(static_cast<KLBatchDocument*>(nullptr)), 0);
        // Now each of the three entries has a document pointer, and the search for a null one has
        // to fail with -1.
        list.SetDocumentPointer(1, DocumentListTest::FakeDocument(0x5000));
        QCOMPARE(list.IndexOf(static_cast<KLDocumentInterface*>(nullptr)), -1);
    }
};

VARNEX_TEST_MAIN(tst_KLDocumentsComboBox)
#include "tst_documentlist.moc"
