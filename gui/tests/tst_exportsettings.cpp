// The export settings: the export and share page (insert positions, duplicate
// warnings, the size range, reordering by dragging, Accept writing the tables
// back and Reject leaving them), the two input dialogs, the size text, and the
// tool bar form that follows the tables, adds "Custom" entries and remembers
// its size limit while PNG or BMP is current.
#include "../../primetools/tests/MessageBoxAnswerer.h"
#include "KLExportAndShareSettingsWidget.h"
#include "KLExportResolutionInputDialog.h"
#include "KLExportResolutions.h"
#include "KLExportSettings.h"
#include "KLExportSizeInputDialog.h"
#include "KLExportSizes.h"
#include "SettingsPagesSupport.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

namespace
{
// The 64-bit type matters for products: 51200 * ExportTestMb is 53687091200, which an int cannot
// hold.
constexpr qint64 ExportTestMb = 1048576;

// Replaces the content of both shared tables. Each one is emptied from the front until its size is
// 0, then filled by inserting at index GetSize(), which is the end, so the table keeps the order
// of the argument. An empty list leaves its table empty.
void ExportTestTables(const QList<QSize>& resolutions, const QList<qint64>& sizes)
{
    while (KLExportResolutions::GetSize() > 0)
        KLExportResolutions::Remove(0);
    while (KLExportSizes::GetSize() > 0)
        KLExportSizes::Remove(0);
    for (const QSize& size : resolutions)
        KLExportResolutions::Add(KLExportResolutions::GetSize(), size);
    for (qint64 bytes : sizes)
        KLExportSizes::Add(KLExportSizes::GetSize(), bytes);
}

// Reads the display text of column 0 in row order, so a comparison covers the order of the entries
// as well as their wording.
QStringList ExportTestRows(const QAbstractItemModel* model)
{
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row)
        rows << model->index(row, 0).data().toString();
    return rows;
}

QStringList ExportTestComboRows(const QComboBox* combo)
{
    QStringList rows;
    for (int row = 0; row < combo->count(); ++row)
        rows << combo->itemText(row);
    return rows;
}

// Joins both tables into one list, the resolutions first and the sizes after them. The sizes go
// through SizeOnDiskText, so they read like the entries in the size combo box, for example 262144
// as "256 Kb".
QStringList ExportTestTableTexts()
{
    QStringList texts;
    for (const QSize& size : KLExportResolutions::GetList())
        texts << QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
    for (qint64 bytes : KLExportSizes::GetList())
        texts << KLExportSettings::SizeOnDiskText(bytes);
    return texts;
}

// Answers the next dimensions dialog with the size, or cancels it.
void ExportTestEnterResolution(const QSize& size, bool accept = true)
{
    // Callers arrange the answer before the click that opens the dialog, because the lambda needs
    // the open modal widget. The arguments are captured by value: this function has already
    // returned when the lambda runs.
    SettingsTest::WhenModal([size, accept](QWidget* modal) {
        auto* dialog = qobject_cast<KLExportResolutionInputDialog*>(modal);
        QVERIFY(dialog);
        // The size is entered even when the dialog is then cancelled, so a cancelled dialog holds
        // a value that the caller must not take over.
        dialog->SetResolution(size);
        dialog->findChild<QPushButton*>(accept ? QStringLiteral("m_pOk") : QStringLiteral("m_pCancel"))->click();
    });
}

// Answers the next size dialog with the value in the unit (0 Kb, 1 Mb), or cancels it.
void ExportTestEnterSize(int value, int unit, bool accept = true)
{
    SettingsTest::WhenModal([value, unit, accept](QWidget* modal) {
        QVERIFY(qobject_cast<KLExportSizeInputDialog*>(modal));
        modal->findChild<QComboBox*>(QStringLiteral("m_pSizeType"))->setCurrentIndex(unit);
        modal->findChild<QSpinBox*>(QStringLiteral("m_pSize"))->setValue(value);
        modal->findChild<QPushButton*>(accept ? QStringLiteral("m_pOk") : QStringLiteral("m_pCancel"))->click();
    });
}

// Searches the whole tree below the parent by object name and type, and returns null when no child
// matches both. The names are therefore part of what the tests rely on: renaming a widget breaks
// them at run time, not at compile time.
template <class T>
T* ExportTestChild(const QWidget& parent, const char* name)
{
    return parent.findChild<T*>(QLatin1String(name));
}

void ExportTestSelect(QListView* view, int row)
{
    // ClearAndSelect drops the earlier selection, so exactly this row is selected. The current
    // index of the view does not move with it, which means the buttons are driven by the selection
    // alone.
    view->selectionModel()->select(view->model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
}
} // namespace

// The resolution and size tables are reached through static calls and shared by the settings page,
// the form and the tests. They are refilled before each run, and a test that needs other entries
// replaces or extends them before it creates its widgets. The page works on its own models until
// Accept, while the form follows each table change at once.
class tst_ExportSettings : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // Qt Test calls init() before each data row as well as each plain test, so changes made by
        // one run do not reach the next. Table index 0 is 800 x 600 or 256 Kb, index 1 is 2560 x
        // 1440 or 10 Mb.
        ExportTestTables({QSize(800, 600), QSize(2560, 1440)}, {262144, 10 * ExportTestMb});
    }

    void sizeOnDiskText_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("quarter mebibyte") << qint64(262144) << "256 Kb";
        QTest::newRow("one mebibyte") << qint64(ExportTestMb) << "1 Mb";
        // 1572864 bytes are 1.5 Mb. Only whole multiples of 1048576 are written in Mb, so this one
        // falls back to 1572864 / 1024 = 1536 Kb.
        QTest::newRow("mebibyte and a half") << qint64(1572864) << "1536 Kb";
        QTest::newRow("ten mebibytes") << qint64(10 * ExportTestMb) << "10 Mb";
        // 2047 / 1024 is cut to 1, not rounded to 2.
        QTest::newRow("truncated kilobytes") << qint64(2047) << "1 Kb";
        // 5000 * 1048576 is 5242880000, past the largest unsigned 32-bit value of 4294967295.
        QTest::newRow("beyond 32 bits") << qint64(5000) * ExportTestMb << "5000 Mb";
    }
    void sizeOnDiskText()
    {
        QFETCH(qint64, bytes);
        QTEST(KLExportSettings::SizeOnDiskText(bytes), "text");
    }

    void sizeDialogPreset_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<qint64>("read");
        QTest::newRow("kilobytes") << qint64(1572864) << 1536 << "Kb" << qint64(1572864);
        QTest::newRow("megabytes") << qint64(10 * ExportTestMb) << 10 << "Mb" << qint64(10 * ExportTestMb);
        // The dialog holds whole units only: 1500 bytes are shown as 1 Kb and read back as 1024,
        // so a preset followed by a read can lose the remainder.
        QTest::newRow("truncated") << qint64(1500) << 1 << "Kb" << qint64(1024);
        // A preset is not held to the range that the OK button checks. The spin box has to accept
        // 51200 in Mb, far above the 50 Mb limit.
        QTest::newRow("largest") << qint64(51200) * ExportTestMb << 51200 << "Mb" << qint64(51200) * ExportTestMb;
    }
    void sizeDialogPreset()
    {
        QFETCH(qint64, bytes);
        KLExportSizeInputDialog dialog;
        // Before any preset the dialog already reads as 1 Kb, the lower end of the accepted range.
        QCOMPARE(dialog.GetSize(), qint64(1024));
        dialog.SetSize(bytes);
        QTEST(ExportTestChild<QSpinBox>(dialog, "m_pSize")->value(), "value");
        QTEST(ExportTestChild<QComboBox>(dialog, "m_pSizeType")->currentText(), "unit");
        QTEST(dialog.GetSize(), "read");
    }

    void sizeDialogRange()
    {
        KLExportSizeInputDialog dialog;
        // One answer is supplied for the one warning expected. The second OK must pass without a
        // box.
        MessageBoxAnswerer boxes({KLMessageBox::Ok}, false);
        // The steps are arranged before Exec, which returns only once the dialog has been closed
        // by the second click.
        SettingsTest::Answer(&dialog, [&dialog] {
            ExportTestChild<QComboBox>(dialog, "m_pSizeType")->setCurrentIndex(1);
            ExportTestChild<QSpinBox>(dialog, "m_pSize")->setValue(51);
            ExportTestChild<QPushButton>(dialog, "m_pOk")->click();
            // Refused: the dialog stays open for another value.
            ExportTestChild<QComboBox>(dialog, "m_pSizeType")->setCurrentIndex(0);
            // 51200 Kb is 52428800 bytes, exactly 50 * 1048576, so this shows that the upper limit
            // belongs to the range. The 51 Mb entered before is just past it.
            ExportTestChild<QSpinBox>(dialog, "m_pSize")->setValue(51200);
            ExportTestChild<QPushButton>(dialog, "m_pOk")->click();
        });
        QCOMPARE(dialog.Exec(), 1);
        QCOMPARE(boxes.boxes, QStringList{"Varnex|Size value must be in the range between 1 Kb and 50 Mb"});
        QCOMPARE(dialog.GetSize(), 50 * ExportTestMb);
    }

    void pageAdds_data()
    {
        QTest::addColumn<QList<QSize>>("dimensions");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("boxes");
        // The page places a new entry by width: 1920 goes between 800 and 2560.
        QTest::newRow("between") << QList<QSize>{QSize(1920, 1080)} << QStringList{"800 x 600", "1920 x 1080", "2560 x 1440"}
                                 << QStringList();
        // Both entries are 1920 wide. The one added second goes behind the first, and the
        // differing height keeps it from counting as a duplicate.
        QTest::newRow("equal width after")
            << QList<QSize>{QSize(1920, 1080), QSize(1920, 1200)}
            << QStringList{"800 x 600", "1920 x 1080", "1920 x 1200", "2560 x 1440"} << QStringList();
        QTest::newRow("first and last") << QList<QSize>{QSize(640, 480), QSize(4000, 3000)}
                                        << QStringList{"640 x 480", "800 x 600", "2560 x 1440", "4000 x 3000"}
                                        << QStringList();
        QTest::newRow("duplicate") << QList<QSize>{QSize(800, 600)} << QStringList{"800 x 600", "2560 x 1440"}
                                   << QStringList{"Varnex|Dimensions '800 x 600' already exist."};
    }
    void pageAdds()
    {
        QFETCH(QList<QSize>, dimensions);
        KLExportAndShareSettingsWidget page;
        MessageBoxAnswerer boxes({}, false);
        for (const QSize& size : dimensions)
        {
            // The answer is set up anew for each size, since each click on the add button opens a
            // dialog of its own.
            ExportTestEnterResolution(size);
            ExportTestChild<QPushButton>(page, "m_pAddResolution")->click();
        }
        QTEST(ExportTestRows(ExportTestChild<QListView>(page, "m_pResolution")->model()), "rows");
        QTEST(boxes.boxes, "boxes");
        // Nothing reaches the table before Accept.
        QCOMPARE(KLExportResolutions::GetList(), (QList<QSize>{QSize(800, 600), QSize(2560, 1440)}));
    }

    void pageSizes()
    {
        KLExportAndShareSettingsWidget page;
        auto* view = ExportTestChild<QListView>(page, "m_pSize");
        MessageBoxAnswerer boxes({}, false);
        // 1 Mb is added before 512 Kb, yet the list ends up ascending: the page picks the insert
        // position by size, not by the order of entry.
        ExportTestEnterSize(1, 1);
        ExportTestChild<QPushButton>(page, "m_pAddSize")->click();
        ExportTestEnterSize(512, 0);
        ExportTestChild<QPushButton>(page, "m_pAddSize")->click();
        QCOMPARE(ExportTestRows(view->model()), (QStringList{"256 Kb", "512 Kb", "1 Mb", "10 Mb"}));
        // The display text is rounded to units, so the exact byte count travels in Qt::UserRole as
        // a 64-bit value.
        QCOMPARE(view->model()->index(2, 0).data(Qt::UserRole), QVariant(qlonglong(ExportTestMb)));
        // Editing the first row into 10 Mb, which another row holds.
        ExportTestSelect(view, 0);
        ExportTestEnterSize(10, 1);
        ExportTestChild<QPushButton>(page, "m_pEditSize")->click();
        QCOMPARE(boxes.boxes, QStringList{"Varnex|Size '10 Mb' already exists."});
        // A double click edits the selected row; 2 Mb takes its place.
        ExportTestEnterSize(2, 1);
        // Invoking the signal by name stands in for a real double click and needs no mouse
        // position. Row 0 is still selected from the refused edit before it.
        QMetaObject::invokeMethod(view, "doubleClicked", Q_ARG(QModelIndex, view->model()->index(0, 0)));
        // An edit replaces the entry where it stands and does not sort again, so 2 Mb stays ahead
        // of 512 Kb. The refused edit to 10 Mb left no trace.
        QCOMPARE(ExportTestRows(view->model()), (QStringList{"2 Mb", "512 Kb", "1 Mb", "10 Mb"}));
        page.Accept();
        // Accept writes the rows in the order the page shows them. The table is therefore not
        // necessarily ascending.
        QCOMPARE(KLExportSizes::GetList(), (QList<qint64>{2 * ExportTestMb, 512 * 1024, ExportTestMb, 10 * ExportTestMb}));
    }

    void pageEdits_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QSize>("entered");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("boxes");
        // 3000 is wider than all other rows, yet the entry stays first: only adding picks a
        // position by width.
        QTest::newRow("changed, keeps its place") << 0 << QSize(3000, 2000) << QStringList{"3000 x 2000", "1024 x 768", "2560 x 1440"}
                                                << QStringList();
        QTest::newRow("into another row's size")
            << 0 << QSize(1024, 768) << QStringList{"800 x 600", "1024 x 768", "2560 x 1440"}
            << QStringList{"Varnex|Dimensions '1024 x 768' already exist."};
        // The entered size equals the row being edited. The duplicate check has to leave that row
        // out, or confirming without a change would raise a warning.
        QTest::newRow("unchanged is silent") << 1 << QSize(1024, 768)
                                             << QStringList{"800 x 600", "1024 x 768", "2560 x 1440"} << QStringList();
    }
    void pageEdits()
    {
        QFETCH(int, row);
        QFETCH(QSize, entered);
        // Three resolutions give the edit a neighbour to collide with. The size table is emptied
        // because this test does not use it.
        ExportTestTables({QSize(800, 600), QSize(1024, 768), QSize(2560, 1440)}, {});
        KLExportAndShareSettingsWidget page;
        auto* view = ExportTestChild<QListView>(page, "m_pResolution");
        auto* edit = ExportTestChild<QPushButton>(page, "m_pEditResolution");
        // Nothing is selected on a fresh page, so the edit button must be off; the selection below
        // turns on both edit and delete.
        QVERIFY(!edit->isEnabled());
        ExportTestSelect(view, row);
        QVERIFY(edit->isEnabled());
        QVERIFY(ExportTestChild<QPushButton>(page, "m_pDelResolution")->isEnabled());
        MessageBoxAnswerer boxes({}, false);
        // This test brings its own lambda instead of ExportTestEnterResolution because it also
        // checks the preset and the title before it enters the new size.
        SettingsTest::WhenModal([entered, row](QWidget* modal) {
            auto* dialog = qobject_cast<KLExportResolutionInputDialog*>(modal);
            // Preset with the edited row's size.
            QCOMPARE(dialog->GetResolution(), row == 0 ? QSize(800, 600) : QSize(1024, 768));
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Edit dimensions"));
            dialog->SetResolution(entered);
            dialog->Accept();
        });
        edit->click();
        QTEST(ExportTestRows(view->model()), "rows");
        QTEST(boxes.boxes, "boxes");
    }

    void pageRemovesAll()
    {
        KLExportAndShareSettingsWidget page;
        auto* view = ExportTestChild<QListView>(page, "m_pResolution");
        // "No, don't remove" first, then "Yes, remove" for each row.
        MessageBoxAnswerer boxes({KLMessageBox::No, KLMessageBox::Yes, KLMessageBox::Yes}, false);
        ExportTestSelect(view, 0);
        ExportTestChild<QPushButton>(page, "m_pDelResolution")->click();
        QCOMPARE(view->model()->rowCount(), 2);
        for (int i = 0; i < 2; ++i)
        {
            // After each removal the next entry moves up to row 0, so selecting row 0 twice
            // removes both entries.
            ExportTestSelect(view, 0);
            ExportTestChild<QPushButton>(page, "m_pDelResolution")->click();
        }
        QCOMPARE(view->model()->rowCount(), 0);
        // The first recorded box is the one answered with No; a recorded box reads as title, a
        // bar, then the text.
        QCOMPARE(boxes.boxes.first(), QStringLiteral("Remove dimensions|Dimensions \"800 x 600\" will be removed. How do "
                                                     "you want to proceed?"));
        QVERIFY(!ExportTestChild<QPushButton>(page, "m_pDelResolution")->isEnabled());
        // An empty list is a valid result: Accept must empty the resolution table and leave the
        // two sizes as they were.
        page.Accept();
        QCOMPARE(KLExportResolutions::GetSize(), 0);
        QCOMPARE(KLExportSizes::GetSize(), 2);
    }

    void deleteKeyNeedsFocusAndSelection()
    {
        KLExportAndShareSettingsWidget page;
        page.show();
        page.activateWindow();
        // Keyboard focus takes effect only in an active window, so the wait has to come before the
        // setFocus calls.
        QVERIFY(QTest::qWaitForWindowActive(&page));
        auto* sizes = ExportTestChild<QListView>(page, "m_pSize");
        auto* resolutions = ExportTestChild<QListView>(page, "m_pResolution");
        MessageBoxAnswerer boxes({KLMessageBox::Yes, KLMessageBox::Yes}, false);
        sizes->setFocus();
        // The size list has the focus but no selection, so Delete must do nothing, not even ask.
        QTest::keyClick(sizes, Qt::Key_Delete);
        ExportTestSelect(sizes, 1);
        resolutions->setFocus();
        // Now the size list has a selection but no focus, and the resolution list has the focus
        // but no selection. Neither may react to the key.
        QTest::keyClick(resolutions, Qt::Key_Delete);
        QVERIFY(boxes.boxes.isEmpty());
        sizes->setFocus();
        // With focus and selection together, the key removes row 1, "10 Mb", after one
        // confirmation. The second supplied Yes stays unused.
        QTest::keyClick(sizes, Qt::Key_Delete);
        QCOMPARE(ExportTestRows(sizes->model()), QStringList{"256 Kb"});
        QCOMPARE(boxes.boxes.size(), 1);
    }

    void reorderAndCancel_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("accepted") << true;
        QTest::newRow("cancelled") << false;
    }
    void reorderAndCancel()
    {
        QFETCH(bool, accept);
        ExportTestTables({QSize(800, 600), QSize(1024, 768), QSize(2560, 1440)}, {});
        KLExportAndShareSettingsWidget page;
        QAbstractItemModel* model = ExportTestChild<QListView>(page, "m_pResolution")->model();
        // A drag of the last row to the top: the model's own mime round trip
        // inserts the copy, then the view removes the source row.
        QCOMPARE(model->flags(QModelIndex()) & Qt::ItemIsDropEnabled, Qt::ItemIsDropEnabled);
        // Drops are accepted by the root only, not by the rows, so a dragged entry lands between
        // rows and cannot overwrite one.
        QCOMPARE(model->flags(model->index(0, 0)) & (Qt::ItemIsDropEnabled | Qt::ItemIsEditable), Qt::ItemFlags());
        QMimeData* mime = model->mimeData({model->index(2, 0)});
        QVERIFY(model->dropMimeData(mime, Qt::MoveAction, 0, 0, QModelIndex()));
        // mimeData() hands ownership to the caller, and dropMimeData() does not take it over.
        delete mime;
        // The copy inserted at row 0 pushed the source from row 2 to row 3, so 3 is the row to
        // remove. Removing row 2 would delete 1024 x 768.
        model->removeRow(3);
        QCOMPARE(ExportTestRows(model), (QStringList{"2560 x 1440", "800 x 600", "1024 x 768"}));
        if (accept)
            page.Accept();
        else
            page.Reject();
        QCOMPARE(KLExportResolutions::GetList(),
                 accept ? (QList<QSize>{QSize(2560, 1440), QSize(800, 600), QSize(1024, 768)})
                        : (QList<QSize>{QSize(800, 600), QSize(1024, 768), QSize(2560, 1440)}));
    }

    void pageAcceptReachesTheForm()
    {
        // The form is created before the page edits anything. The lists read below are thus the
        // result of the form following the tables, not of a fresh fill.
        KLExportSettings form;
        KLExportAndShareSettingsWidget page;
        auto* resolutions = ExportTestChild<QListView>(page, "m_pResolution");
        MessageBoxAnswerer boxes({KLMessageBox::Yes}, false);
        ExportTestEnterResolution(QSize(1920, 1080));
        ExportTestChild<QPushButton>(page, "m_pAddResolution")->click();
        // The new 1920 x 1080 was inserted after 800 x 600, so row 0 is still the old entry and is
        // the one removed.
        ExportTestSelect(resolutions, 0);
        ExportTestChild<QPushButton>(page, "m_pDelResolution")->click();
        ExportTestEnterSize(5, 1);
        ExportTestChild<QPushButton>(page, "m_pAddSize")->click();
        page.Accept();
        QStringList expected{"No limits", "Conform to 1920x1080", "Conform to 2560x1440", "Custom"};
        QCOMPARE(ExportTestComboRows(ExportTestChild<QComboBox>(form, "m_pExportResolution")), expected);
        expected = QStringList{"No limits", "256 Kb", "5 Mb", "10 Mb", "Custom"};
        QCOMPARE(ExportTestComboRows(ExportTestChild<QComboBox>(form, "m_pExportSize")), expected);
        QCOMPARE(ExportTestTableTexts(), (QStringList{"1920 x 1080", "2560 x 1440", "256 Kb", "5 Mb", "10 Mb"}));
    }

    void formDefaults()
    {
        KLExportSettings form;
        QCOMPARE(form.GetDefaultExportFileFormat(), QStringLiteral("JPG"));
        QCOMPARE(form.GetExportFileFormat(), QStringLiteral("JPG"));
        // "No limits" in the resolution box is reported as a size of -1 by -1, and in the size box
        // as a limit of -1.
        QCOMPARE(form.GetExportSize(), QSize(-1, -1));
        QCOMPARE(form.GetExportFileLimit(), -1);
        auto* sizes = ExportTestChild<QComboBox>(form, "m_pExportSize");
        QCOMPARE(ExportTestComboRows(sizes), (QStringList{"No limits", "256 Kb", "10 Mb", "Custom"}));
        QCOMPARE(sizes->minimumWidth(), 150);
        QCOMPARE(sizes->maximumWidth(), 130);
        QCOMPARE(sizes->focusPolicy(), Qt::NoFocus);
        QCOMPARE(ExportTestComboRows(ExportTestChild<QComboBox>(form, "m_pExportResolution")),
                 (QStringList{"No limits", "Conform to 800x600", "Conform to 2560x1440", "Custom"}));
        // Row 0 of the combo box is "No limits", so row n stands for table entry n - 1: row 2
        // gives entry 1, 2560 x 1440.
        ExportTestChild<QComboBox>(form, "m_pExportResolution")->setCurrentIndex(2);
        QCOMPARE(form.GetExportSize(), QSize(2560, 1440));
        auto* formats = ExportTestChild<QComboBox>(form, "m_pExportFileFormat");
        formats->setCurrentIndex(2);
        QCOMPARE(form.GetExportFileFormat(), QStringLiteral("BMP"));

        // With both tables empty, the fixed entries at the two ends of each box must still be
        // there.
        ExportTestTables({}, {});
        KLExportSettings empty;
        QCOMPARE(ExportTestComboRows(ExportTestChild<QComboBox>(empty, "m_pExportSize")),
                 (QStringList{"No limits", "Custom"}));
        QCOMPARE(ExportTestComboRows(ExportTestChild<QComboBox>(empty, "m_pExportResolution")),
                 (QStringList{"No limits", "Custom"}));
    }

    void formCustom_data()
    {
        QTest::addColumn<bool>("sizes");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("boxes");
        // The new entry goes between the two existing ones, at table index 1, which is row 2 of
        // the combo box because of the leading "No limits".
        QTest::newRow("new dimensions") << false << 1920 << true << 2 << QStringList();
        QTest::newRow("existing dimensions") << false << 800 << true << 1
                                             << QStringList{"Varnex|Dimensions '800 x 600' already exist."};
        // Cancelling must bring the selection back to row 1, where it stood, and not leave it on
        // "Custom".
        QTest::newRow("dimensions cancelled") << false << 1920 << false << 1 << QStringList();
        QTest::newRow("new size") << true << 512 << true << 2 << QStringList();
        QTest::newRow("existing size") << true << 256 << true << 1
                                       << QStringList{"Varnex|Size on disk '256 Kb' already exists."};
        QTest::newRow("size cancelled") << true << 512 << false << 1 << QStringList();
    }
    void formCustom()
    {
        QFETCH(bool, sizes);
        QFETCH(int, value);
        QFETCH(bool, accept);
        QFETCH(int, row);
        KLExportSettings form;
        auto* combo = ExportTestChild<QComboBox>(form, sizes ? "m_pExportSize" : "m_pExportResolution");
        // A real entry is selected first, so that a cancelled dialog has a row to return to that
        // differs from "No limits".
        combo->setCurrentIndex(1);
        MessageBoxAnswerer boxes({}, false);
        if (sizes)
            ExportTestEnterSize(value, 0, accept);
        else
            ExportTestEnterResolution(QSize(value, 600), accept);
        // "Custom" is the last row. Selecting it opens the input dialog from within this call,
        // which is why the answer is arranged beforehand.
        combo->setCurrentIndex(combo->count() - 1);
        QTEST(combo->currentIndex(), "row");
        QTEST(boxes.boxes, "boxes");
        // Only an accepted value that raised no duplicate warning enlarges the table from 2 to 3
        // entries.
        const int entries = accept && boxes.boxes.isEmpty() ? 3 : 2;
        QCOMPARE(sizes ? KLExportSizes::GetSize() : KLExportResolutions::GetSize(), entries);
        if (sizes)
            QCOMPARE(qint64(form.GetExportFileLimit()), KLExportSizes::Get(row - 1));
        else
            QCOMPARE(form.GetExportSize(), KLExportResolutions::Get(row - 1));
        // The new row is the remembered one: leaving and coming back to JPG keeps it.
        auto* formats = ExportTestChild<QComboBox>(form, "m_pExportFileFormat");
        formats->setCurrentIndex(1);
        formats->setCurrentIndex(0);
        QCOMPARE(combo->currentIndex(), row);
    }

    void formFollowsTables()
    {
        KLExportSettings form;
        auto* sizes = ExportTestChild<QComboBox>(form, "m_pExportSize");
        KLExportSizes::Add(0, 512 * 1024);
        // The insertion at 0 has already grown the table to three entries, so index 3 is its end;
        // in the box the entry must still land before "Custom".
        KLExportSizes::Add(3, 20 * ExportTestMb);
        QCOMPARE(ExportTestComboRows(sizes), (QStringList{"No limits", "512 Kb", "256 Kb", "10 Mb", "20 Mb", "Custom"}));
        KLExportSizes::Set(1, 2 * ExportTestMb);
        QCOMPARE(sizes->itemText(2), QStringLiteral("2 Mb"));
        QCOMPARE(sizes->itemData(2), QVariant(qlonglong(2 * ExportTestMb)));
        // The selected last real entry goes: the entry before it is selected.
        sizes->setCurrentIndex(4);
        // Table entry 3 is the 20 Mb in row 4. No real entry follows it, so the selection moves
        // back to 10 Mb instead of on to "Custom".
        KLExportSizes::Remove(3);
        QCOMPARE(sizes->currentText(), QStringLiteral("10 Mb"));
        // An entry before the selected one goes: the same entry stays selected.
        KLExportSizes::Remove(0);
        QCOMPARE(sizes->currentText(), QStringLiteral("10 Mb"));
        auto* formats = ExportTestChild<QComboBox>(form, "m_pExportFileFormat");
        formats->setCurrentIndex(1);
        formats->setCurrentIndex(0);
        QCOMPARE(sizes->currentText(), QStringLiteral("10 Mb"));

        auto* resolutions = ExportTestChild<QComboBox>(form, "m_pExportResolution");
        resolutions->setCurrentIndex(2);
        // Add without an index picks the place itself, between 800 x 600 and 2560 x 1440. After
        // Remove(0) the table is 1024 x 768, 2560 x 1440, so Remove(1) takes the selected entry
        // and leaves 1024 x 768 to be selected.
        KLExportResolutions::Add(QSize(1024, 768));
        QCOMPARE(resolutions->currentText(), QStringLiteral("Conform to 2560x1440"));
        KLExportResolutions::Remove(0);
        QCOMPARE(resolutions->currentText(), QStringLiteral("Conform to 2560x1440"));
        KLExportResolutions::Remove(1);
        QCOMPARE(resolutions->currentText(), QStringLiteral("Conform to 1024x768"));
        QCOMPARE(form.GetExportSize(), QSize(1024, 768));
    }

    void limitRememberedWhileUnlimited_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("restored");
        // The remembered entry is "10 Mb" (table entry 1, between 256 Kb and 20 Mb).
        QTest::newRow("inserted above") << "insert 0" << "10 Mb";
        QTest::newRow("inserted at") << "insert 1" << "10 Mb";
        QTest::newRow("inserted below") << "insert 2" << "10 Mb";
        QTest::newRow("removed above") << "remove 0" << "10 Mb";
        // When the remembered entry itself goes, the one that moves into its place is restored: 20
        // Mb shifts from table index 2 to 1.
        QTest::newRow("removed itself") << "remove 1" << "20 Mb";
        QTest::newRow("removed below") << "remove 2" << "10 Mb";
        // The form remembers a position rather than a value, so a changed entry is restored with
        // its new size.
        QTest::newRow("changed itself") << "set 1" << "3 Mb";
    }
    void limitRememberedWhileUnlimited()
    {
        QFETCH(QString, change);
        // This has to come before the form is created, so that the table is 256 Kb, 10 Mb, 20 Mb
        // from the start and row 2 means 10 Mb.
        KLExportSizes::Add(2, 20 * ExportTestMb);
        KLExportSettings form;
        auto* sizes = ExportTestChild<QComboBox>(form, "m_pExportSize");
        auto* formats = ExportTestChild<QComboBox>(form, "m_pExportFileFormat");
        sizes->setCurrentIndex(2);
        formats->setCurrentIndex(formats->findText(QStringLiteral("PNG")));
        QVERIFY(!sizes->isEnabled());
        QCOMPARE(sizes->currentIndex(), 0);
        QCOMPARE(form.GetExportFileLimit(), -1);
        // The change is written as a word and a table index: "remove 1" gives index 1, and its
        // first word picks the branch below.
        const int index = change.section(QLatin1Char(' '), 1).toInt();
        if (change.startsWith(QLatin1String("insert")))
            KLExportSizes::Add(index, 7 * ExportTestMb);
        else if (change.startsWith(QLatin1String("remove")))
            KLExportSizes::Remove(index);
        else
            KLExportSizes::Set(index, 3 * ExportTestMb);
        // A table change must not move the disabled box off "No limits", although the remembered
        // entry may shift behind it.
        QCOMPARE(sizes->currentIndex(), 0);
        // Going from PNG to BMP passes between two formats without a size limit. The row 0 shown
        // meanwhile must not replace the remembered entry.
        formats->setCurrentIndex(formats->findText(QStringLiteral("BMP")));
        formats->setCurrentIndex(formats->findText(QStringLiteral("JPG")));
        QVERIFY(sizes->isEnabled());
        QTEST(sizes->currentText(), "restored");
    }

    void formWithoutTables()
    {
        // Without their instances the tables have no entries to offer, yet the form and the page
        // must still be usable.
        KLExportResolutions::ReleaseInstance();
        KLExportSizes::ReleaseInstance();
        {
            KLExportSettings form;
            auto* sizes = ExportTestChild<QComboBox>(form, "m_pExportSize");
            QCOMPARE(ExportTestComboRows(sizes), (QStringList{"No limits", "Custom"}));
            ExportTestEnterSize(5, 1);
            // "Custom" is row 1 here. There is no table to take the entered 5 Mb, so the selection
            // has to fall back to "No limits".
            sizes->setCurrentIndex(1);
            QCOMPARE(sizes->currentIndex(), 0);
            KLExportAndShareSettingsWidget page;
            QCOMPARE(ExportTestChild<QListView>(page, "m_pSize")->model()->rowCount(), 0);
            page.Accept();
        }
        // The tables are created again after the inner block has destroyed the form and the page,
        // because init() of any test that follows fills them.
        KLExportResolutions::InitInstance();
        KLExportSizes::InitInstance();
        KLExportResolutions::Load(VNApplication::GetUserDataFolder() + QStringLiteral("/exportandshareresolution.ini"));
        KLExportSizes::Load(VNApplication::GetUserDataFolder() + QStringLiteral("/exportandsharesize.ini"));
    }

private:
    // As a member it lasts as long as the test object, so what it sets up covers all test
    // functions, including the loads from the user data folder above.
    SettingsTest::OwnUserFolder m_userFolder;
};

VARNEX_TEST_MAIN_WITH_SETUP(tst_ExportSettings, SettingsTest::UseApplication)
#include "tst_exportsettings.moc"
