// The clipboard tool's list and the system clipboard: its entries and cells,
// copies and cuts, pictures of other programs, deleting, the enabling rules,
// the deferred start, and a tool that follows views and goes away cleanly.
#include "ClipboardTestSupport.h"
#include "KLMdiArea.h"
#include "KLShortcut.h"
#include "Utils.h"
#include "selectionmenu/SelectionMenuTool.h"

#include <QtGui/QIcon>
#include <QtWidgets/QMainWindow>
#include <QtTest/QSignalSpy>

namespace ClipboardToolTest
{
using namespace ClipboardTest;

// CRC-32 bit by bit, as the standard defines it.
quint32 PlainCrc(const QByteArray& bytes)
{
    // Starting with all bits set makes leading zero bytes count. An empty input returns 0, the
    // complement of this value.
    quint32 crc = 0xFFFFFFFFu;
    for (char byte : bytes)
    {
        // The cast matters where char is signed: a byte such as 0xFF would otherwise widen to -1
        // and flip the upper 24 bits of the sum too.
        crc ^= quint8(byte);
        // Handles the byte lowest bit first. Each step shifts one bit out and applies the
        // polynomial when that bit was 1, so the polynomial is written in its bit-reversed form.
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1u) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

// Lays each pixel out as blue, green, red, alpha, whatever the byte order of the machine:
// 0xFF102030 becomes 30 20 10 FF. The checksum test needs exactly this order, since a CRC changes
// with the order of its bytes.
QByteArray BgraBytes(const Image& image)
{
    QByteArray bytes;
    for (quint32 pixel : Pixels(image))
    {
        bytes.append(char(pixel & 0xFF));
        bytes.append(char((pixel >> 8) & 0xFF));
        bytes.append(char((pixel >> 16) & 0xFF));
        bytes.append(char(pixel >> 24));
    }
    return bytes;
}

// Use it for rows already in the list: a position without an item yields a null pointer from
// item().
QString Cell(ClipboardTool& tool, int row, int column)
{
    return ListModel(tool)->item(row, column)->text();
}

// Reads the ordinary clipboard rather than the mouse selection. The image is null when the
// clipboard holds no picture.
QImage SystemImage()
{
    return QGuiApplication::clipboard()->image(QClipboard::Clipboard);
}
} // namespace ClipboardToolTest

using namespace ClipboardToolTest;

// Two ways of starting a copy appear here. Invoke with "Copy" or "Cut" does the work before it
// returns, so results are checked at once. The menu action and the "Start..." slots put the work
// off, so those tests wait with QTRY_COMPARE or qWait. Calling a slot by name also gets past a
// disabled action.
class tst_ClipboardTool : public QObject
{
    Q_OBJECT
private slots:
    // Whether a window is active decides if a foreign picture is named "Untitled" or "Imported",
    // so every test and data row starts with none.
    void init() { QApplication::setActiveWindow(nullptr); }

    void entriesAndActions()
    {
        Panels panels;
        CleanClipboard clean;
        DocumentFixture fixture;
        ClipboardTool tool;
        QVERIFY(tool.GetMenus().isEmpty());
        QVERIFY(tool.GetMenuIds().isEmpty());
        QCOMPARE(tool.GetDocumentStateFlags(), quint64(0));
        QVERIFY(qobject_cast<IClipboardInterface*>(&tool));
        QVERIFY(qobject_cast<IDocumentState*>(&tool));
        // The casts above go through the declared interface ids; these lines pin the id strings
        // themselves, on which a separately built plugin depends.
        QVERIFY(tool.qt_metacast("IDocumentState/1.0"));
        QVERIFY(tool.qt_metacast("IClipboardInterface/1.0"));

        QStringList shown;
        for (QAction* action : panels.edit.actions())
            shown << (action->isSeparator() ? QStringLiteral("-") : action->text());
        // The order counts as well as the texts, including the separators at both ends of the
        // tool's group.
        QCOMPARE(shown, (QStringList{"-", "Copy", "Copy Merged", "Cut", "Paste", "Paste as", "-"}));
        const QList<QAction*> panel = tool.GetActions();
        QStringList panelTexts;
        for (QAction* action : panel)
            panelTexts << action->text();
        QCOMPARE(panelTexts, (QStringList{"New layer", "Paste as a new image", "Delete from clipboard",
                                          "Copy to system clipboard"}));
        QCOMPARE(ToolAction(tool, "Copy")->shortcut(), QKeySequence(QStringLiteral("Ctrl+C")));
        QCOMPARE(ToolAction(tool, "Copy Merged")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+C")));
        QCOMPARE(ToolAction(tool, "Cut")->shortcut(), QKeySequence(QStringLiteral("Ctrl+X")));
        QCOMPARE(ToolAction(tool, "Paste")->shortcut(), QKeySequence(QStringLiteral("Ctrl+V")));
        QCOMPARE(ToolAction(tool, "Paste as a new image")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+V")));
        // An application shortcut works from any of the program's windows, not just the one that
        // holds the menu.
        QCOMPARE(ToolAction(tool, "Copy")->shortcutContext(), Qt::ApplicationShortcut);
        for (const char* text : {"Copy", "Copy Merged", "Cut", "Paste", "Paste as a new image", "Delete from clipboard",
                                 "Copy to system clipboard"})
            QVERIFY2(!ToolAction(tool, text)->isEnabled(), text);
        // Both entries of the "Paste as" submenu start out enabled. The submenu itself is
        // disabled, as checked below, and that keeps them out of reach in the menu.
        QVERIFY(ToolAction(tool, "New image")->isEnabled());
        QVERIFY(ToolAction(tool, "New layer")->isEnabled());
        QMenu* pasteAs = EntryAction(tool, 1, 7)->menu();
        QVERIFY(pasteAs);
        QVERIFY(!pasteAs->isEnabled());
        QCOMPARE(pasteAs->actions().size(), 2);
        QCOMPARE(pasteAs->actions().at(0)->text(), QStringLiteral("New image"));
        // An empty list has two columns. The third and fourth are there once a row has been added.
        QCOMPARE(ListModel(tool)->columnCount(), 2);
        QCOMPARE(ListModel(tool)->rowCount(), 0);
    }

    void checksumAndCells()
    {
        Panels panels;
        CleanClipboard clean;
        DocumentFixture fixture;
        Shown shown(fixture, QSize(640, 480), {0xFF102030u});
        {
            KLDocumentLayerLockerForWrite locker(shown.document, 1);
            *shown.document->GetLayerImage(1) = PatternImage(QSize(640, 480));
        }
        ClipboardTool tool;
        tool.SetDocumentView(&shown.handle);
        QWidget window;
        window.show();
        // With an active window the entries are numbered as "Untitled", which the third row's name
        // below relies on.
        QApplication::setActiveWindow(&window);

        // Three selections of different sizes give three separate items, since an equal picture
        // would not be stored again.
        SelectRect(shown.document, QRect(5, 6, 64, 16));
        Invoke(tool, "Copy");
        SelectRect(shown.document, QRect(0, 0, 10, 10));
        Invoke(tool, "Copy");
        SelectRect(shown.document, QRect(0, 0, 640, 480));
        Invoke(tool, "Copy");
        QCOMPARE(tool.GetItems().size(), 3);
        QCOMPARE(tool.GetCurrentItem(), 2);
        QCOMPARE(Cell(tool, 2, 1), QStringLiteral("Untitled 3\n640x480 px"));
        // 640 * 480 pixels at 4 bytes each make 1228800. Just the end of the cell is compared,
        // leaving its first line open.
        QVERIFY(Cell(tool, 2, 2).endsWith(QStringLiteral("\n1228800 bytes")));
        QCOMPARE(Cell(tool, 2, 3), QStringLiteral("ARGB32\nCopied"));
        QCOMPARE(Cell(tool, 2, 0), QString());
        // 0x84 is Qt::AlignCenter, the horizontal 0x04 and the vertical 0x80 together.
        for (int column = 0; column < 4; ++column)
            QCOMPARE(int(ListModel(tool)->item(2, column)->textAlignment()), 0x84);
        QVERIFY(!ListModel(tool)->item(2, 0)->isEditable());
        QVERIFY(!ListModel(tool)->item(2, 0)->isCheckable());
        auto* selection = tool.findChild<QItemSelectionModel*>();
        QCOMPARE(selection->currentIndex().row(), 2);

        // Recomputes the checksum from the stored pixels with the plain routine above, so the
        // tool's own implementation is compared with an independent one.
        for (const ClipboardItem& item : tool.GetItems())
            QCOMPARE(item.checksum, PlainCrc(BgraBytes(item.image)));

        // The 64 x 16 picture's icon: 32 x 8 in rows 12 to 19.
        const QImage icon =
            ListModel(tool)->item(0, 0)->icon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(icon.size(), QSize(32, 32));
        for (int y = 0; y < 32; ++y)
        {
            // Scaling 64 by 16 into 32 by 32 halves it to 32 by 8, and (32 - 8) / 2 = 12 rows stay
            // free above. Testing the first and the last column shows that the picture fills the
            // whole width.
            const bool inside = y >= 12 && y <= 19;
            QCOMPARE(qAlpha(icon.pixel(0, y)) == 255, inside);
            QCOMPARE(qAlpha(icon.pixel(31, y)) == 255, inside);
        }
        // The system clipboard got the picture itself.
        const QImage written = SystemImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(written.size(), QSize(640, 480));
        QCOMPARE(written, Pattern(QSize(640, 480)));
    }

    // The selection also sets the expected size of the copy, while systemSize is what the system
    // clipboard must receive. The two differ in the last row, where the picture is too wide to be
    // written in full.
    void copies_data()
    {
        QTest::addColumn<QRect>("selection");
        QTest::addColumn<int>("alpha");
        QTest::addColumn<bool>("merged");
        QTest::addColumn<bool>("additional");
        QTest::addColumn<QSize>("systemSize");

        QTest::newRow("hard selection") << QRect(3, 4, 20, 10) << 255 << false << false << QSize(20, 10);
        QTest::newRow("soft selection") << QRect(3, 4, 20, 10) << 128 << false << false << QSize(20, 10);
        // Reaches 5 columns past the left edge and 10 rows past the bottom of the 50 by 50 canvas.
        // The copy still has the full 20 by 30 size of the selection.
        QTest::newRow("partly outside") << QRect(-5, 30, 20, 30) << 255 << false << false << QSize(20, 30);
        QTest::newRow("merged") << QRect(0, 0, 40, 40) << 255 << true << false << QSize(40, 40);
        QTest::newRow("additional layer") << QRect(2, 2, 8, 8) << 255 << false << true << QSize(8, 8);
        // The list keeps the full size, but the system clipboard gets a reduced picture 5000 wide:
        // 100 * 5000 / 6000 = 83.3, cut to 83.
        QTest::newRow("6000 x 100") << QRect(0, 0, 6000, 100) << 255 << false << false << QSize(5000, 83);
    }

    void copies()
    {
        QFETCH(QRect, selection);
        QFETCH(int, alpha);
        QFETCH(bool, merged);
        QFETCH(bool, additional);
        QFETCH(QSize, systemSize);

        Panels panels;
        CleanClipboard clean;
        DocumentFixture fixture;
        // QRect::right() is the last column inside, hence the + 1. The wide row gets a canvas 6000
        // across, and the others keep 50.
        const QSize canvas(std::max(selection.right() + 1, 50), 50);
        Shown shown(fixture, canvas, {0xFFFF0000u, 0xFF0000FFu});
        ClipboardTool tool;
        tool.SetDocumentView(&shown.handle);
        // The merged image at index 0 is brought up to date later, so the test waits until it
        // shows the top layer's red before copying from it.
        if (merged)
            QTRY_COMPARE(ReadLayer(shown.document, 0).pixels.first(), 0xFFFF0000u);
        if (additional)
        {
            // Green appears nowhere else in the document, so a copy that took the layer's own
            // pixels instead of the additional layer's would show at once.
            QVERIFY(shown.document->CreateAdditionalLayer(1, true));
            shown.document->LockAdditionalLayerForWrite(1);
            shown.document->GetAdditionalLayer(1)->Fill(KLRGBA32i(0xFF00FF00u));
            shown.document->UnlockAdditionalLayer(1);
        }
        SelectRect(shown.document, selection, quint8(alpha));
        QVERIFY(ToolAction(tool, "Copy")->isEnabled());
        // The merged copy is started through the deferred slot, so its item turns up some time
        // after this call returns.
        Invoke(tool, merged ? "StartCopyMerged" : "Copy");
        if (merged)
            QTRY_COMPARE(tool.GetItems().size(), 1);
        QCOMPARE(tool.GetItems().size(), 1);
        const Image& copied = tool.GetItems().first().image;
        QCOMPARE(copied.GetSize(), selection.size());
        const quint32 colour = additional ? 0xFF00FF00u : 0xFFFF0000u;
        const QRect inside = selection & QRect(QPoint(), canvas);
        // The points are canvas points and are moved by the selection's corner to index the copy.
        // In the row partly outside, the first is (0, 30) and lands at (5, 0).
        for (const QPoint& at : {inside.topLeft(), inside.bottomRight()})
        {
            const KLRGBA32i pixel = copied.GetColor(at - selection.topLeft());
            QCOMPARE(pixel.argb & 0x00FFFFFFu, colour & 0x00FFFFFFu);
            // The selection's strength ends up in the alpha of the copy. One step of rounding is
            // allowed, while the colour has to be exact.
            QVERIFY(qAbs(int(pixel.a) - alpha) <= 1);
        }
        // The part of the selection beyond the canvas is transparent in the copy. This applies to
        // the row whose selection starts at x = -5.
        if (!inside.contains(selection.topLeft()))
            QCOMPARE(copied.GetColor(0, 0).argb, 0u);
        QCOMPARE(SystemImage().size(), systemSize);
        // The tool's own write added no second row.
        QCOMPARE(ListModel(tool)->rowCount(), 1);
        // A repeated copy stores nothing new yet writes the system clipboard again.
        CleanClipboard::Clear();
        // This is a plain copy in the merged row too. It yields the same pixels there, because the
        // top layer is opaque red and covers the one below.
        Invoke(tool, "Copy");
        QCOMPARE(tool.GetItems().size(), 1);
        QCOMPARE(SystemImage().size(), systemSize);
    }

    // A row that is not stored leaves the name empty and the pixel 0, as the test ends before it
    // reads them.
    void foreignPictures_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("name");
        QTest::addColumn<quint32>("pixel");

        QTest::newRow("imported") << Plain(QSize(30, 20), 0xFF336699u) << QString() << false << true
                                  << "Imported 1\n30x20 px" << 0xFF336699u;
        QTest::newRow("untitled") << Plain(QSize(30, 20), 0xFF336699u) << QString() << true << true
                                  << "Untitled 1\n30x20 px" << 0xFF336699u;
        // Guards against premultiplied colour: the stored pixel must keep full red, 0x80FF0000,
        // and not 0x80800000.
        QTest::newRow("translucent red") << Plain(QSize(4, 4), qRgba(255, 0, 0, 128)) << QString() << false << true
                                         << "Imported 1\n4x4 px" << 0x80FF0000u;
        // The item must hold the palette's colour and not the index: (10, 20, 30) becomes 0x0A141E
        // with full alpha.
        QImage indexed(QSize(3, 2), QImage::Format_Indexed8);
        indexed.setColorTable({qRgb(10, 20, 30)});
        indexed.fill(0);
        QTest::newRow("8-bit") << indexed << QString() << false << true << "Imported 1\n3x2 px" << 0xFF0A141Eu;
        // A picture that comes with text is not taken in, however valid the picture is.
        QTest::newRow("image with text") << Plain(QSize(4, 4), 0xFF000000u) << "words" << false << false << QString()
                                         << 0u;
        QTest::newRow("text only") << QImage() << "words" << false << false << QString() << 0u;
        QTest::newRow("empty image") << QImage(QSize(0, 0), QImage::Format_ARGB32) << QString() << false << false
                                     << QString() << 0u;
    }

    void foreignPictures()
    {
        QFETCH(QImage, image);
        QFETCH(QString, text);
        QFETCH(bool, active);
        QFETCH(bool, stored);
        QFETCH(QString, name);
        QFETCH(quint32, pixel);

        Panels panels;
        CleanClipboard clean;
        DocumentFixture fixture;
        ClipboardTool tool;
        QWidget window;
        // Done before the write, since the name is chosen when the picture arrives.
        if (active)
        {
            window.show();
            QApplication::setActiveWindow(&window);
        }
        ForeignWrite(image, text);
        QCOMPARE(tool.GetItems().size(), stored ? 1 : 0);
        if (!stored)
        {
            QVERIFY(!ToolAction(tool, "Delete from clipboard")->isEnabled());
            return;
        }
        QCOMPARE(Cell(tool, 0, 1), name);
        QCOMPARE(tool.GetItems().first().image.GetColor(0, 0).argb, pixel);
        QCOMPARE(tool.GetCurrentItem(), 0);
        QVERIFY(ToolAction(tool, "Delete from clipboard")->isEnabled());
        QVERIFY(ToolAction(tool, "Paste as a new image")->isEnabled());
        // The same picture again adds nothing; a picture with text clears the
        // list's selection but keeps the current item.
        ForeignWrite(image);
        QCOMPARE(tool.GetItems().size(), 1);
        ForeignWrite(image, QStringLiteral("and text"));
        QCOMPARE(tool.GetItems().size(), 1);
        auto* selection = tool.findChild<QItemSelectionModel*>();
        // The list and the tool part ways here: no row is marked any more, but pasting still has
        // its item.
        QVERIFY(!selection->hasSelection());
        QVERIFY(!selection->currentIndex().isValid());
        QCOMPARE(tool.GetCurrentItem(), 0);
    }

    // Both pictures consist of 5000 white pixels, so their bytes and checksums are identical. Just
    // the size tells them apart, and a comparison by checksum alone would drop the second.
    void equalItemsNeedEqualSizes()
    {
        Panels panels;
        CleanClipboard clean;
        DocumentFixture fixture;
        ClipboardTool tool;
        ForeignWrite(Plain(QSize(100, 50), 0xFFFFFFFFu));
        ForeignWrite(Plain(QSize(50, 100), 0xFFFFFFFFu));
        QCOMPARE(tool.GetItems().size(), 2);
        QCOMPARE(tool.GetItems().at(0).checksum, tool.GetItems().at(1).checksum);
        QCOMPARE(tool.GetCurrentItem(), 1);
        QCOMPARE(tool.GetItems().at(1).image.GetSize(), QSize(50, 100));
    }

    void deleting()
    {
        Panels panels;
        CleanClipboard clean;
        DocumentFixture fixture;
        ClipboardTool tool;
        // The widths 10, 11 and 12 identify the items later on, when their positions have shifted.
        for (int i = 0; i < 3; ++i)
            ForeignWrite(Plain(QSize(10 + i, 10), 0xFF000000u + quint32(i)));
        auto* selection = tool.findChild<QItemSelectionModel*>();
        QCOMPARE(tool.GetCurrentItem(), 2);
        // The user picks the middle row.
        selection->setCurrentIndex(ListModel(tool)->index(1, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // The current item follows the list's selection model, so choosing a row is enough to
        // change it.
        QCOMPARE(tool.GetCurrentItem(), 1);
        ToolAction(tool, "Delete from clipboard")->trigger();
        QCOMPARE(tool.GetItems().size(), 2);
        // The item of width 12 moved up from row 2 to row 1 and is the current one, so the row
        // number stays as it was.
        QCOMPARE(tool.GetItems().at(1).image.GetWidth(), 12);
        QCOMPARE(tool.GetCurrentItem(), 1);
        // Deleting the last row makes the previous one current.
        ToolAction(tool, "Delete from clipboard")->trigger();
        QCOMPARE(tool.GetCurrentItem(), 0);
        QCOMPARE(selection->currentIndex().row(), 0);
        QCOMPARE(ListModel(tool)->rowCount(), 1);
        ToolAction(tool, "Delete from clipboard")->trigger();
        QCOMPARE(tool.GetCurrentItem(), -1);
        QCOMPARE(ListModel(tool)->rowCount(), 0);
        // Once the list has been emptied, "New image" and "New layer" are disabled as well, unlike
        // in a newly built tool.
        for (const char* text : {"Paste", "Paste as a new image", "Delete from clipboard", "Copy to system clipboard",
                                 "New image", "New layer"})
            QVERIFY2(!ToolAction(tool, text)->isEnabled(), text);
        // Nothing to delete: nothing happens.
        Invoke(tool, "Delete");
        QCOMPARE(tool.GetCurrentItem(), -1);
        // A stale row choice is no item.
        ForeignWrite(Plain(QSize(5, 5), 0xFF000000u));
        // The model has one row, so index(7, 0) is an invalid index whose row is -1. Taking that
        // over as the current item would leave the tool without one although the list has a
        // picture.
        QMetaObject::invokeMethod(&tool, "CurrentRowChanged", Q_ARG(QModelIndex, ListModel(tool)->index(7, 0)),
                                  Q_ARG(QModelIndex, QModelIndex()));
        QCOMPARE(tool.GetCurrentItem(), 0);
    }

    // A layerType of 1 puts a text layer on top, and 0 keeps the raster layer. The digits of copy
    // and paste stand for the actions in the order given below, with 1 for enabled.
    void enabling_data()
    {
        QTest::addColumn<int>("layerType");
        QTest::addColumn<bool>("selection");
        QTest::addColumn<bool>("items");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("maskSelected");
        QTest::addColumn<QString>("copy");
        QTest::addColumn<QString>("paste");

        // copy: Copy, Copy Merged, Cut. paste: Paste, New layer, Paste as a
        // new image, New image, Delete from clipboard, Copy to system clipboard.
        QTest::newRow("raster, nothing") << 0 << false << false << false << false << "000" << "000000";
        QTest::newRow("raster, selection") << 0 << true << false << false << false << "111" << "000000";
        QTest::newRow("raster, items") << 0 << false << true << false << false << "000" << "111111";
        // A locked document blocks copying and pasting, new images included. Deleting from the
        // list and writing to the system clipboard do not involve the document and remain.
        QTest::newRow("raster, locked") << 0 << true << true << true << false << "000" << "000011";
        // A text layer's pixels can't be pasted into, so "Paste" and "New layer" are off. The next
        // row selects the layer's mask, which turns both on again.
        QTest::newRow("text layer") << 1 << true << true << false << false << "111" << "001111";
        QTest::newRow("text layer, mask selected") << 1 << true << true << false << true << "111" << "111111";
    }

    void enabling()
    {
        QFETCH(int, layerType);
        QFETCH(bool, selection);
        QFETCH(bool, items);
        QFETCH(bool, locked);
        QFETCH(bool, maskSelected);
        QFETCH(QString, copy);
        QFETCH(QString, paste);

        Panels panels;
        CleanClipboard clean;
        DocumentFixture fixture;
        Shown shown(fixture, QSize(20, 20), {0xFF102030u});
        if (layerType == 1)
        {
            QVERIFY(shown.document->CreateTextLayer(QStringLiteral("Text"), 1));
            if (maskSelected)
                QVERIFY(shown.document->CreateMask(1, Mask(QSize(20, 20), 255), true));
        }
        ClipboardTool tool;
        if (items)
            ForeignWrite(Plain(QSize(4, 4), 0xFF000000u));
        tool.SetDocumentView(&shown.handle);
        shown.SelectLayer(1);
        // Row 0 of the layer model is layer 1, the text layer that was given the mask above.
        if (maskSelected)
            shown.View()->GetModel()->SetMaskSelected(0, true);
        if (selection)
            SelectRect(shown.document, QRect(1, 1, 5, 5));
        if (locked)
            QVERIFY(shown.document->Lock());
        // The test calls the tool's update itself after changing layer, mask and selection. The
        // lock notice comes after it, so the locked state is the last one applied.
        tool.DocumentStateChanged(0, 0);
        if (locked)
            QMetaObject::invokeMethod(&tool, "DocumentLocked");
        // Turns the enabled states into a string of digits in the order of the texts, so one
        // comparison shows which action is wrong.
        auto mask = [&tool](const QStringList& texts) {
            QString result;
            for (const QString& text : texts)
                result += ToolAction(tool, text)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
            return result;
        };
        QCOMPARE(mask({"Copy", "Copy Merged", "Cut"}), copy);
        QCOMPARE(mask({"Paste", "New layer", "Paste as a new image", "New image", "Delete from clipboard",
                       "Copy to system clipboard"}),
                 paste);
        if (locked)
        {
            // No update is requested here: the tool has to notice the unlocking by itself and
            // enable its actions again.
            QVERIFY(shown.document->Unlock());
            QCOMPARE(mask({"Copy", "Copy Merged", "Cut"}), QStringLiteral("111"));
            QCOMPARE(mask({"Paste", "Delete from clipboard"}), QStringLiteral("11"));
        }
        // No view: nothing but the list's own entries.
        tool.SetDocumentView(nullptr);
        QCOMPARE(mask({"Copy", "Copy Merged", "Cut", "Paste", "New layer"}), QStringLiteral("00000"));
        // Deleting depends on the list alone, so the missing view makes no difference to it.
        QCOMPARE(ToolAction(tool, "Delete from clipboard")->isEnabled(), items);
    }

    // Two quick starts must merge into one copy. The item count can't prove this, since an equal
    // picture is not stored twice, so the writes to the system clipboard are counted.
    void twoStartsOneCopy()
    {
        Panels panels;
        CleanClipboard clean;
        DocumentFixture fixture;
        Shown shown(fixture, QSize(30, 30), {0xFF102030u});
        ClipboardTool tool;
        tool.SetDocumentView(&shown.handle);
        SelectRect(shown.document, QRect(1, 1, 5, 5));
        QSignalSpy writes(QGuiApplication::clipboard(), &QClipboard::dataChanged);
        ToolAction(tool, "Copy")->trigger();
        ToolAction(tool, "Copy")->trigger();
        // Nothing has been copied yet, which shows that the action merely schedules the work.
        QCOMPARE(tool.GetItems().size(), 0);
        QTRY_COMPARE(tool.GetItems().size(), 1);
        // Leaves time for a second copy to run, if one were still scheduled, before the writes are
        // counted.
        QTest::qWait(700);
        QCOMPARE(writes.count(), 1);
        QCOMPARE(tool.GetItems().size(), 1);
    }

    // The box column holds the expected message, empty for none. Where changes is false the layer
    // and its history must stay untouched, though the copy is still made.
    void cut_data()
    {
        QTest::addColumn<QRect>("selection");
        QTest::addColumn<uint>("locks");
        QTest::addColumn<bool>("changes");
        QTest::addColumn<QString>("box");

        QTest::newRow("inside") << QRect(5, 5, 10, 10) << 0u << true << QString();
        QTest::newRow("partly outside the layer") << QRect(30, 20, 20, 20) << 0u << true << QString();
        // The selection is far larger than the 40 by 30 canvas. The picture goes to the list, but
        // the layer is neither cleared nor enlarged, and no message appears.
        QTest::newRow("6000 x 100 copies only") << QRect(0, 0, 6000, 100) << 0u << false << QString();
        QTest::newRow("pixels locked") << QRect(5, 5, 10, 10) << 2u << false
                                       << "Varnex|Warning. Image pixels are locked!";
        QTest::newRow("layer locked") << QRect(5, 5, 10, 10) << 8u << false << "Varnex|Warning. Layer is locked!";
    }

    void cut()
    {
        QFETCH(QRect, selection);
        QFETCH(uint, locks);
        QFETCH(bool, changes);
        QFETCH(QString, box);

        Panels panels;
        CleanClipboard clean;
        DocumentFixture fixture;
        Shown shown(fixture, QSize(40, 30), {0xFF102030u});
        {
            KLDocumentLayerLockerForWrite locker(shown.document, 1);
            *shown.document->GetLayerImage(1) = PatternImage(QSize(40, 30));
        }
        if (locks)
            QVERIFY(shown.document->SetLockFlags(1, locks));
        ClipboardTool tool;
        tool.SetDocumentView(&shown.handle);
        SelectRect(shown.document, selection);
        const LayerState before = ReadLayer(shown.document, 1);
        // In place before the cut starts, because the message of a locked layer opens while the
        // deferred work runs.
        BoxAnswerer answerer;
        Invoke(tool, "StartCut");
        QTRY_COMPARE(tool.GetItems().size(), 1);
        // The row says "Cut" even where a lock kept the layer from being cleared.
        QCOMPARE(ListModel(tool)->item(0, 3)->text(), QStringLiteral("ARGB32\nCut"));
        QCOMPARE(answerer.boxes, box.isEmpty() ? QStringList() : QStringList{box});
        QVERIFY(!QGuiApplication::overrideCursor());
        if (!changes)
        {
            QCOMPARE(shown.History()->count(), 0);
            QCOMPARE(ReadLayer(shown.document, 1), before);
            return;
        }
        QCOMPARE(shown.History()->count(), 1);
        QCOMPARE(shown.History()->undoText(), QStringLiteral("Cut"));
        const LayerState after = ReadLayer(shown.document, 1);
        // A cut can enlarge the layer: for the selection (30, 20, 20, 20) the union with 40 by 30
        // is 50 by 40.
        QCOMPARE(after.rect, QRect(0, 0, 40, 30) | selection);
        // Inside the selection the layer is clear, outside it is as it was.
        const QPoint in = selection.topLeft() - after.rect.topLeft();
        QCOMPARE(after.pixels.at(in.y() * after.rect.width() + in.x()), 0u);
        // Index 0 is the pixel at (0, 0) both before and after, and it lies outside the selection
        // in both rows that get here.
        QCOMPARE(after.pixels.at(0), before.pixels.at(0));
        shown.History()->undo();
        QCOMPARE(ReadLayer(shown.document, 1), before);
        shown.History()->redo();
        QCOMPARE(ReadLayer(shown.document, 1), after);
        // The cut pixels went to the list.
        const QRect common = selection & before.rect;
        // The copy is indexed from the selection's corner and the old layer from its own. With the
        // selection at (30, 20) the copy is read at (0, 0) and the layer at 20 * 40 + 30 = 830.
        const QPoint at = common.topLeft() - selection.topLeft();
        QCOMPARE(tool.GetItems().first().image.GetColor(at.x(), at.y()).argb,
                 before.pixels.at(common.top() * 40 + common.left()));
    }

    // The slot is called directly on a text layer. It must leave the layer and the history alone,
    // and unlike a locked layer it does so without a message.
    void cutOfTextLayerChangesNothing()
    {
        Panels panels;
        CleanClipboard clean;
        DocumentFixture fixture;
        Shown shown(fixture, QSize(20, 20), {0xFF102030u});
        QVERIFY(shown.document->CreateTextLayer(QStringLiteral("Text"), 1));
        ClipboardTool tool;
        tool.SetDocumentView(&shown.handle);
        shown.SelectLayer(1);
        SelectRect(shown.document, QRect(1, 1, 5, 5));
        const LayerState before = ReadLayer(shown.document, 1);
        BoxAnswerer answerer;
        Invoke(tool, "Cut");
        QCOMPARE(shown.History()->count(), 0);
        QCOMPARE(ReadLayer(shown.document, 1), before);
        QVERIFY(answerer.boxes.isEmpty());
    }

    void viewChangeRunsPendingCopy()
    {
        Panels panels;
        CleanClipboard clean;
        DocumentFixture fixture;
        // The two documents differ in colour, so the copied pixel tells which one it was taken
        // from.
        Shown a(fixture, QSize(20, 20), {0xFFAA0000u});
        Shown b(fixture, QSize(20, 20), {0xFF00BB00u});
        ClipboardTool tool;
        tool.SetDocumentView(&a.handle);
        SelectRect(a.document, QRect(0, 0, 4, 4));
        Invoke(tool, "StartCut");
        // The cut is still pending here. It has to run inside this call, before the switch, or it
        // would later hit document B.
        tool.SetDocumentView(&b.handle);
        // Cut on A at once, from A's pixels; the tool now follows B.
        QCOMPARE(tool.GetItems().size(), 1);
        QCOMPARE(tool.GetItems().first().image.GetColor(0, 0).argb, 0xFFAA0000u);
        QCOMPARE(a.History()->count(), 1);
        // Gives a leftover start time to fire. A second cut, now on B, would add an item.
        QTest::qWait(600);
        QCOMPARE(tool.GetItems().size(), 1);
        b.SelectLayer(1);
        tool.DocumentStateChanged(0, 0);
        Invoke(tool, "Paste");
        QCOMPARE(b.History()->count(), 1);
        // The 4 by 4 picture is centred on the 20 by 20 canvas and starts at (20 - 4) / 2 = 8, so
        // index 8 * 20 + 8 is its first pixel.
        QCOMPARE(ReadLayer(b.document, 1).pixels.at(8 * 20 + 8), 0xFFAA0000u);
    }

    // A copy is still waiting when its document disappears. It must be dropped when its time
    // comes, and the tool must stay usable afterwards.
    void documentClosedWhilePending()
    {
        Panels panels;
        CleanClipboard clean;
        DocumentFixture fixture;
        auto shown = std::make_unique<Shown>(fixture, QSize(20, 20), QList<quint32>{0xFFAA0000u});
        ClipboardTool tool;
        tool.SetDocumentView(&shown->handle);
        SelectRect(shown->document, QRect(0, 0, 4, 4));
        Invoke(tool, "StartCopy");
        // The view and its document go without the tool being told.
        shown->widget.reset();
        // Clears the test's own pointer, so nothing here can reach the document that went with the
        // view.
        shown->document = nullptr;
        QTest::qWait(700);
        QCOMPARE(tool.GetItems().size(), 0);
        // Detaching from a view whose document is already gone, and calling the slots without any
        // view, must both pass quietly.
        tool.SetDocumentView(nullptr);
        Invoke(tool, "Paste");
        Invoke(tool, "Cut");
    }

    void ownWriteThatDidNotHappen()
    {
        Panels panels;
        CleanClipboard clean;
        DocumentFixture fixture;
        Shown shown(fixture, QSize(6000, 2), {0xFF102030u});
        ClipboardTool tool;
        tool.SetDocumentView(&shown.handle);
        // Reduced to a width of 5000, the height becomes 1 * 5000 / 6000, which is below 1 and is
        // cut to 0.
        SelectRect(shown.document, QRect(0, 0, 6000, 1));
        Invoke(tool, "Copy");
        QCOMPARE(tool.GetItems().size(), 1);
        // The preview of 6000 x 1 is empty: nothing was written ...
        QVERIFY(SystemImage().isNull());
        // ... so the next picture of another program is taken in.
        ForeignWrite(Plain(QSize(3, 3), 0xFF123456u));
        // If the tool were still waiting for a write of its own, it would take this change for
        // that write and miss the picture.
        QCOMPARE(tool.GetItems().size(), 2);
    }

    void copyToSystemClipboard()
    {
        Panels panels;
        CleanClipboard clean;
        DocumentFixture fixture;
        ClipboardTool tool;
        ForeignWrite(Plain(QSize(6, 4), 0xFF123456u));
        // Text from elsewhere replaces the picture on the system clipboard. The list keeps its
        // item, which is what the action below writes back.
        ForeignWrite(QImage(), QStringLiteral("other"));
        QCOMPARE(tool.GetItems().size(), 1);
        ToolAction(tool, "Copy to system clipboard")->trigger();
        QCOMPARE(SystemImage().convertToFormat(QImage::Format_ARGB32), Plain(QSize(6, 4), 0xFF123456u));
        // The picture written back is the tool's own and must not return as a second row.
        QCOMPARE(tool.GetItems().size(), 1);
    }

    // Without the application's managers the tools build all the same; a
    // model handed over takes the rows and stays when the tool goes.
    void givenModelWithoutManagers()
    {
        // No Panels object is created in this test, which is what leaves the tools without the
        // managers.
        DocumentFixture fixture;
        CleanClipboard clean;
        QStandardItemModel given;
        // The model and its selection are declared outside the block and so outlive the tool,
        // which must not delete them.
        QItemSelectionModel givenSelection(&given);
        {
            SelectionMenuTool menu;
            QCOMPARE(menu.GetMenuItems().size(), size_t(9));
            ClipboardTool tool;
            QCOMPARE(tool.GetMenuItems().size(), size_t(7));
            tool.SetModel(&given, &givenSelection);
            ForeignWrite(Plain(QSize(3, 3), 0xFF010203u));
            QCOMPARE(given.rowCount(), 1);
            QCOMPARE(givenSelection.currentIndex().row(), 0);
            // The rows go to the model handed over, while the tool's built-in one remains empty.
            QCOMPARE(ListModel(tool)->rowCount(), 0);
        }
        QCOMPARE(given.rowCount(), 1);
        QCOMPARE(given.columnCount(), 4);
    }

    // With a main window Ctrl+Insert copies and Shift+Insert pastes through
    // shortcuts on it, which go with the tool.
    void extraKeysOnTheMainWindow()
    {
        Panels panels;
        CleanClipboard clean;
        DocumentFixture fixture;
        QMainWindow window;
        // The window is the parent and deletes the area, so no pointer to it is kept.
        new KLMdiArea(&window);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        Shown shown(fixture, QSize(20, 20), {0xFF102030u});
        // Activation is set again because showing the document's own widget may have moved it, and
        // the shortcuts need the main window to be active.
        QApplication::setActiveWindow(&window);
        {
            ClipboardTool tool;
            QCOMPARE(window.findChildren<KLShortcut*>().size(), 2);
            tool.SetDocumentView(&shown.handle);
            SelectRect(shown.document, QRect(0, 0, 4, 4));
            // The key press is sent to the window, not to the tool, so the copy can only come
            // about through the shortcut. It is deferred like the menu action, hence the waiting.
            QTest::keyClick(&window, Qt::Key_Insert, Qt::ControlModifier);
            QTRY_COMPARE(tool.GetItems().size(), 1);
            QTest::keyClick(&window, Qt::Key_Insert, Qt::ShiftModifier);
            QTRY_COMPARE(shown.History()->count(), 1);
            tool.SetDocumentView(nullptr);
        }
        // The window still exists at this point, so the shortcuts must have been removed by the
        // tool and not by their parent.
        QCOMPARE(window.findChildren<KLShortcut*>().size(), 0);
    }

    // On its way out the tool may clear the system clipboard just when the data there is its own.
    // The first block leaves its picture in place, the second has it replaced by foreign text.
    void destructionLeavesOtherData()
    {
        Panels panels;
        CleanClipboard clean;
        DocumentFixture fixture;
        Shown shown(fixture, QSize(20, 20), {0xFF102030u});
        SelectRect(shown.document, QRect(0, 0, 4, 4));
        {
            ClipboardTool tool;
            tool.SetDocumentView(&shown.handle);
            Invoke(tool, "Copy");
            QVERIFY(!SystemImage().isNull());
            tool.SetDocumentView(nullptr);
        }
        // Our own picture is taken away with the tool ...
        QVERIFY(SystemImage().isNull());
        {
            ClipboardTool tool;
            tool.SetDocumentView(&shown.handle);
            Invoke(tool, "Copy");
            // From here on the clipboard belongs to someone else, although the tool wrote to it
            // earlier. Having written once must not be taken as a reason to clear it.
            ForeignWrite(QImage(), QStringLiteral("another program's text"));
            tool.SetDocumentView(nullptr);
        }
        // ... another program's data stays.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("another program's text"));
    }
};

VARNEX_TEST_MAIN(tst_ClipboardTool)
#include "tst_clipboardtool.moc"
